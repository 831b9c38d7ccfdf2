#pragma once

#include "statistic/FormattedActionRecord.h"

// The music-video player opened a video.
class MVPlayAction : public FormattedActionRecord {
public:
    MVPlayAction()
        : FormattedActionRecord(1032, QStringLiteral("MV播放"), QStringLiteral("MV"))
    {
    }
};
