#pragma once

#include "statistic/DownLoadMusicRecord.h"

// One entry of the play log: a download entry with the seconds played and how the song played.
class PlayMusicRecord : public DownLoadMusicRecord {
public:
    quint32 pt = 0;     // seconds played
    quint32 stream = 0; // 3 online stream, 1 local file

    QVariantMap properties() const override;
    // The record of the engine's "send_play_log" post.
    static PlayMusicRecord fromPlayLog(const QVariantMap& object);
};
