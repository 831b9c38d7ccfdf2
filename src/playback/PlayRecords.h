#pragma once

#include "library/SongInfo.h"

#include <QVariantMap>

// The play log: once a song has played for more than 20 s, one record of it is posted as
// "send_play_log" (object the record: "hash", "fn", "bitrate", "fb", "ext", "size", "flag",
// "source", "pt", "stream"). Follows the engine's progress posts.
class PlayRecords {
public:
    static std::shared_ptr<PlayRecords> instance();
    // Drops the instance and its observer; for tests.
    static void reset();

    PlayRecords();
    ~PlayRecords();
    PlayRecords(const PlayRecords&) = delete;
    PlayRecords& operator=(const PlayRecords&) = delete;

    // One progress post: position in seconds of the engine's current song.
    void playProgress(double position);
    static QVariantMap playLogRecord(const SongInfoPtr& song, double position);
};
