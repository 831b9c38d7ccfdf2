#pragma once

#include "library/SongInfo.h"

#include <QString>

// The sound quality of a song for display, from its file extension and bit rate (kbit/s).
class VoiceRate {
public:
    VoiceRate() = delete;

    // 4 for APE and FLAC files whatever the bit rate; else 0 for no bit rate, 1 below 128,
    // 2 below 320, 3 from 320. A null song has level 0.
    static int getLevelWithBitRate(const SongInfoPtr& song);
    // The caption of that level.
    static QString getCaptionWithBitRate(const SongInfoPtr& song);
};
