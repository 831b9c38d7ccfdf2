#pragma once

#include "library/SongInfo.h"
#include "platform/SharedInstance.h"

#include <QMutex>

// One process-wide song record, the song a screen located. Safe from any thread.
class LocationSongInfo {
public:
    static std::shared_ptr<LocationSongInfo> locationSongInfo();
    // Drops the instance; for tests.
    static void reset();

    SongInfoPtr curSongInfo() const;
    void setCurSongInfo(const SongInfoPtr& song);

private:
    friend class platform::SharedInstance<LocationSongInfo, LocationSongInfo>;
    LocationSongInfo() = default;

    mutable QMutex m_mutex; // guards m_curSongInfo
    SongInfoPtr m_curSongInfo;
};
