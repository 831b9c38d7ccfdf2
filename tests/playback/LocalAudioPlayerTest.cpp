#include "ToneFiles.h"

#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "playback/LocalAudioPlayer.h"
#include "support/ProcessEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

TEST(LocalAudioPlayerTest, WithoutAnOutputThePlayerDoesNotClaimToPlay)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    platform::AudioSink::setFactory([] { return std::unique_ptr<platform::AudioSink>(); });
    auto player = LocalAudioPlayer::fromData(ToneFiles::mp3(1));
    ASSERT_TRUE(player);
    player->play();
    EXPECT_TRUE(processEventsUntil([&] { return !player->isPlaying(); }, 2000));
}

// Songs whose packets vary in size play from file to their end, every frame once.
class LocalPlaysToTheEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalPlaysToTheEnd, deliversEveryFrameOnce)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    auto capture = std::make_shared<platform::CaptureAudioSink::Capture>();
    platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture));
    auto player = LocalAudioPlayer::fromFile(ToneFiles::path(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(player);
    std::atomic<int> finished{0};
    player->setOnFinished([&] { ++finished; });
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(processEventsUntil([&] { return finished > 0; }, 10000));
    EXPECT_NEAR(player->duration(), 6.0, 0.1);
    EXPECT_NEAR(capture->seconds(), 6.0, 0.06);
    EXPECT_EQ(finished, 1);
}

INSTANTIATE_TEST_SUITE_P(VariableBitRate, LocalPlaysToTheEnd,
                         ::testing::Values("vbr_q0.mp3", "vbr_q4_22k.mp3", "vbr_q2.m4a"), [](const auto& named) {
                             std::string name = named.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });
