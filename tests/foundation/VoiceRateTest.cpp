/*
 * Checks how a song's extension and bit rate decide its quality level and the caption shown for
 * it, using songs that carry those two values alone.
 */
#include "library/VoiceRate.h"

#include <gtest/gtest.h>

namespace {

struct QualityCase {
    // The rate is 16 bits wide, so 65535 is the highest a case can hold.
    const char* ext;
    quint16 bitrate;
    int level;
    const char* caption;
};

SongInfoPtr song(const char* ext, quint16 bitrate)
{
    auto s = std::make_shared<SongInfo>();
    s->setFileExt(QString::fromUtf8(ext));
    s->setBitrate(bitrate);
    return s;
}

} // namespace

TEST(VoiceRateTest, LevelAndCaptionFollowExtensionThenBitRate)
{
    // Either lossless extension wins at any rate and in any case. Otherwise 1, 128 and 320 open
    // the next level: 127 is 1, 128 is 2.
    const QualityCase cases[] = {
        {"flac", 0, 4, "超品"},  {"APE", 128, 4, "超品"}, {"ape", 65535, 4, "超品"}, {"Flac", 1, 4, "超品"},
        {"mp3", 0, 0, "无"},     {"mp3", 1, 1, "标准"},   {"mp3", 127, 1, "标准"},   {"mp3", 128, 2, "优品"},
        {"mp3", 319, 2, "优品"}, {"mp3", 320, 3, "高品"}, {"m4a", 65535, 3, "高品"}, {"flac2", 0, 0, "无"},
        {"", 200, 2, "优品"},
    };
    for (const auto& c : cases) {
        const SongInfoPtr s = song(c.ext, c.bitrate);
        EXPECT_EQ(VoiceRate::getLevelWithBitRate(s), c.level) << c.ext << " " << c.bitrate;
        EXPECT_EQ(VoiceRate::getCaptionWithBitRate(s), QString::fromUtf8(c.caption)) << c.ext << " " << c.bitrate;
    }
}

TEST(VoiceRateTest, MissingSongHasNoQuality)
{
    // A null song is answered like a rate of 0.
    EXPECT_EQ(VoiceRate::getLevelWithBitRate(nullptr), 0);
    EXPECT_EQ(VoiceRate::getCaptionWithBitRate(nullptr), QString::fromUtf8("无"));
}
