#include "ToneFiles.h"

#include "playback/LocalAudioPlayer.h"
#include "platform/AudioSink.h"
#include "support/ProcessEvents.h"

#include <gtest/gtest.h>

TEST(LocalAudioPlayerTest, WithoutAnOutputThePlayerDoesNotClaimToPlay)
{
    struct RestoreSink {
        ~RestoreSink() { platform::AudioSink::setFactory({}); }
    } restore;
    platform::AudioSink::setFactory([] { return std::unique_ptr<platform::AudioSink>(); });
    auto player = LocalAudioPlayer::fromData(ToneFiles::make(1, "libmp3lame", "mp3"));
    ASSERT_TRUE(player);
    player->play();
    EXPECT_TRUE(processEventsUntil([&] { return !player->isPlaying(); }, 2000));
}
