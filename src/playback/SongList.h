#pragma once

#include "library/SongInfo.h"

#include <QList>
#include <QMutex>
#include <QString>

// Base of every in-memory song list: a name and an ordered list of shared song records. Entries
// are the records themselves, never copies; two entries are the same song only when they are
// the same record. The list is guarded by a lock so that a screen, the play controls and the
// engine's threads may read and change it at once; readers get a snapshot copy.
class SongList {
public:
    SongList() = default;
    SongList(const SongList&) = delete;
    SongList& operator=(const SongList&) = delete;
    virtual ~SongList() = default;

    QString songListName() const;
    void setSongListName(const QString& name);

    qint32 songCount() const;
    // A snapshot of the entries.
    QList<SongInfoPtr> songs() const;
    QList<SongInfoPtr> GetAllSongsUrl() const { return songs(); }

    // Nothing at this level; AppSongList fills them in.
    virtual void clearAllSongs() {}
    virtual void addSongs(const QList<SongInfoPtr>&) {}

protected:
    mutable QMutex m_songsLock;
    QList<SongInfoPtr> m_songs;

private:
    QString m_songListName;
};
