#pragma once

#include "library/SongInfo.h"
#include "platform/SharedInstance.h"

#include <QList>
#include <QMutex>

// One process-wide list of songs whose singer is not known. Safe from any thread.
class SingerSongData {
public:
    static std::shared_ptr<SingerSongData> singerSongData();
    // Drops the instance; for tests.
    static void reset();

    QList<SongInfoPtr> getSongs() const;
    // Empties the list, then appends the songs in their order.
    void setSongs(const QList<SongInfoPtr>& songs);

private:
    friend class platform::SharedInstance<SingerSongData, SingerSongData>;
    SingerSongData() = default;

    mutable QMutex m_mutex; // guards m_unkonwSingerSong
    QList<SongInfoPtr> m_unkonwSingerSong;
};
