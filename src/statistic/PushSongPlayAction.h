#pragma once

#include "statistic/FormattedActionRecord.h"

// A pushed song was played.
class PushSongPlayAction : public FormattedActionRecord {
public:
    PushSongPlayAction()
        : FormattedActionRecord(1003, QStringLiteral("推送播放"), QStringLiteral("歌曲播放"))
    {
    }
};
