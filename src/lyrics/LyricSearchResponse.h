#pragma once

#include "lyrics/LyricSearchContent.h"

#include <QList>

// One lyric search reply: the count the service announces and the candidates in reply order.
struct LyricSearchResponse {
    int itemCount = 0;
    bool bIsVLR = false;
    unsigned long defaultLyricID = 0;
    QList<LyricSearchContent> lyricSearchContent;
};
