#pragma once

#include "library/SongInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class SongImageLogicThread;
class SongImageLogicThreadDelegate;
namespace platform {
template <typename Base, typename Default> class SharedInstance;
}

// Finds the picture of a song's singer: from the image folder when it is stored, else from the
// service's singer-image list, whose first picture it downloads, stores and records. One network
// lookup per list address at a time; a second request for it waits and is answered from the
// record when the first ends.
class SongImageLogic {
public:
    static std::shared_ptr<SongImageLogic> ShareInstance();
    // Forgets the instance; for tests.
    static void reset();

    // The singer part of "singer - title".
    static QString tokenArtistName(const QString& text);
    // The first singer of a text naming several.
    static QString fitArtistName(const QString& text);
    static QStringList fitArtistsName(const QString& text);

    // Null for a null song. The singer name and the list address are computed when it returns; the
    // stored record is read with the lookup, off the main thread.
    std::shared_ptr<SongImageLogicThread> GetSongImage(const SongInfoPtr& song, SongImageLogicThreadDelegate* delegate);
    void CancelGetSongImage(const std::shared_ptr<SongImageLogicThread>& request);
    void CancelGetSongDelegate(SongImageLogicThreadDelegate* delegate);
    void OnThreadFinish(const std::shared_ptr<SongImageLogicThread>& request);
    int runningCount() const;

private:
    friend class platform::SharedInstance<SongImageLogic, SongImageLogic>;
    SongImageLogic() = default;
    void lookup(const std::shared_ptr<SongImageLogicThread>& request);

    mutable std::recursive_mutex m_lock;
    QList<std::shared_ptr<SongImageLogicThread>> m_arrSongImageThread;
    QList<std::shared_ptr<SongImageLogicThread>> m_arrSameThread;
};
