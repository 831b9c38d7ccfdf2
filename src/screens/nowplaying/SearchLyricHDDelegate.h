#pragma once

#include "lyrics/LyricSearchContent.h"

#include <QString>

class SearchLyricHD;

// The owner of the lyric search panel (the now-playing screen).
class SearchLyricHDDelegate {
public:
    virtual ~SearchLyricHDDelegate() = default;
    virtual void SearchLyricHDClose(SearchLyricHD*) {}
    virtual void SearchLyricHDSelectionLyric(SearchLyricHD*, const LyricSearchContent&) {}
    virtual void SearchLyricHDSelectHeadImage(SearchLyricHD*, const QString&) {}
};
