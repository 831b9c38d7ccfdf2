#include "ToneFiles.h"

#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "playback/FFmpegMoviePlayer.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A music video whose answer breaks off part of the way (or none: 100 %) ends once what arrived
// has played, as at the end of a whole one, instead of waiting without end on a clock its sound,
// whose last piece did not arrive whole, no longer moves.
class CutVideos : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture, 4));
    }
    void TearDown() override { platform::AudioSink::setFactory({}); }

    TempHome home;
    FakeService service;
    std::shared_ptr<platform::CaptureAudioSink::Capture> capture =
        std::make_shared<platform::CaptureAudioSink::Capture>();
};

TEST_P(CutVideos, endWhenWhatArrivedHasPlayed)
{
    const QByteArray video = ToneFiles::read(QStringLiteral("mv_4s.mp4"));
    ASSERT_FALSE(video.isEmpty());
    FakeService::Reply reply;
    reply.body = video;
    reply.contentType = "video/mp4";
    reply.dropAfter = video.size() * GetParam() / 100;
    service.route(QStringLiteral("GET"), QStringLiteral("/mv.mp4"), reply);
    FFmpegMoviePlayer player;
    std::optional<MoviePlayer::FinishReason> finished;
    player.setListener({{}, {}, {}, [&](MoviePlayer::FinishReason r) { finished = r; }});
    player.play(service.url(QStringLiteral("/mv.mp4")));
    ASSERT_TRUE(processEventsUntil([&] { return finished.has_value(); }, 20000))
        << "at " << player.currentPlaybackTime() << " s of " << player.duration();
    EXPECT_EQ(*finished, MoviePlayer::FinishReason::Ended);
    player.stop();
}

INSTANTIATE_TEST_SUITE_P(Shares, CutVideos, ::testing::Values(30, 50, 70, 90, 100));

} // namespace
