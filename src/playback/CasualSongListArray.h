#pragma once

#include "playback/CasualSongList.h"

#include <QList>
#include <QMutex>

// The process-wide registry of radio station lists, looked up by name.
class CasualSongListArray {
public:
    static std::shared_ptr<CasualSongListArray> casualSongListArray();
    // Drops the instance; for tests.
    static void reset();

    // Appends the list, also when its name is already present (lookups find the first).
    void addCasualSongList(const CasualSongListPtr& list);
    qint32 casualSongListCount() const;
    CasualSongListPtr songListForName(const QString& name) const;

private:
    mutable QMutex casualSongListLock;
    QList<CasualSongListPtr> m_lists;
};
