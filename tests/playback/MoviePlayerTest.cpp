#include "ToneFiles.h"

#include "platform/AudioSink.h"
#include "platform/CaptureAudioSink.h"
#include "playback/FFmpegMoviePlayer.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

namespace {

// A music video whose answer breaks off part of the way (or none: 100 %) ends once what arrived
// has played, as at the end of a whole one, instead of waiting without end on a clock its sound,
// whose last piece did not arrive whole, no longer moves; its position then stays at that end.
class CutVideos : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(capture, 4));
    }
    void TearDown() override { platform::AudioSink::setFactory({}); }

    // Plays the video of /mv.mp4 until it finishes (20 s at most); its length is kept in duration.
    void playToTheEnd()
    {
        FFmpegMoviePlayer player;
        std::optional<MoviePlayer::FinishReason> finished;
        player.setListener({{}, {}, {}, [&](MoviePlayer::FinishReason r) { finished = r; }});
        player.play(service.url(QStringLiteral("/mv.mp4")));
        ASSERT_TRUE(processEventsUntil([&] { return finished.has_value(); }, 20000))
            << "at " << player.currentPlaybackTime() << " s of " << player.duration();
        EXPECT_EQ(*finished, MoviePlayer::FinishReason::Ended);
        // The position stands where the video ended: read a moment later (as a busy screen reads
        // it) it has not run on, past the end of what played.
        const double endedAt = player.currentPlaybackTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(player.currentPlaybackTime(), endedAt);
        duration = player.duration();
        player.stop();
    }

    TempHome home;
    FakeService service;
    std::shared_ptr<platform::CaptureAudioSink::Capture> capture =
        std::make_shared<platform::CaptureAudioSink::Capture>();
    double duration = 0;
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
    playToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(Shares, CutVideos, ::testing::Values(30, 50, 70, 90, 100));

// The caching proxy ends its answer part of the way when the cache cannot take the video's bytes
// (a full disk) and answers the next request from the origin: the player asks again from the
// byte it stopped at, and the whole video plays, its whole sound heard.
class BrokenOffVideos : public CutVideos {};

TEST_P(BrokenOffVideos, playOnFromTheByteTheAnswerStoppedAt)
{
    const QByteArray video = ToneFiles::read(QStringLiteral("mv_4s.mp4"));
    ASSERT_FALSE(video.isEmpty());
    const qint64 cut = video.size() * GetParam() / 100;
    service.route(QStringLiteral("GET"), QStringLiteral("/mv.mp4"), [video, cut](const FakeService::Request& request) {
        FakeService::Reply reply;
        reply.body = video;
        reply.contentType = "video/mp4";
        // The first answer breaks off (FFmpeg asks even it from byte 0); later ones come whole.
        const QString range = request.headers.value(QStringLiteral("range"));
        if (range.isEmpty() || range == QLatin1String("bytes=0-"))
            reply.dropAfter = cut;
        return reply;
    });
    playToTheEnd();
    EXPECT_GT(duration, 3.5);
    EXPECT_GT(capture->seconds(), duration - 0.3) << "the sound stopped where the first answer broke off";
    EXPECT_GE(service.requestCount(QStringLiteral("/mv.mp4")), 2);
}

INSTANTIATE_TEST_SUITE_P(Shares, BrokenOffVideos, ::testing::Values(30, 70));

// An origin that drips its answer (a piece now and then, never silent long enough for a read to
// time out) starves the player and the length probe alike: each ends its reading once it waited
// long for a handful of bytes, instead of holding the video (or its lookup) under the spinner
// without end.
TEST(DrippedAnswers, EndThePlayerAndTheProbe)
{
    TempHome home;
    platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(
        std::make_shared<platform::CaptureAudioSink::Capture>(), 4));
    FakeService service;
    FakeService::Reply reply;
    reply.body = ToneFiles::read(QStringLiteral("mv_4s.mp4"));
    ASSERT_FALSE(reply.body.isEmpty());
    reply.contentType = "video/mp4";
    reply.chunkSize = 256;
    reply.chunkDelayMs = 1000;
    service.route(QStringLiteral("GET"), QStringLiteral("/mv.mp4"), reply);
    const QString url = service.url(QStringLiteral("/mv.mp4"));
    auto probed = std::async(std::launch::async, [url] { return MoviePlayer::probeDuration(url); });
    FFmpegMoviePlayer player;
    std::optional<MoviePlayer::FinishReason> finished;
    player.setListener({{}, {}, {}, [&](MoviePlayer::FinishReason r) { finished = r; }});
    player.play(url);
    EXPECT_TRUE(processEventsUntil([&] { return finished.has_value(); }, 120000));
    player.stop();
    // The probe may have read the length from the head before it starved; it ends either way.
    EXPECT_EQ(probed.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    platform::AudioSink::setFactory({});
}

// An answer that is no video but looks like a lyric or subtitle text, whose demuxers read the
// whole answer into memory first, is refused after the probe's first bytes, by the player and by
// the length probe alike: each leaves its answer long before its end.
TEST(TextAnswers, AreRefusedAfterTheFirstBytes)
{
    TempHome home;
    platform::AudioSink::setFactory(platform::CaptureAudioSink::factory(
        std::make_shared<platform::CaptureAudioSink::Capture>(), 4));
    const struct {
        const char* look;
        QByteArray piece;
    } cases[] = {
        {"timed lyric", "[1,"},
        {"subtitles", "1\n00:00:01,000 --> 00:00:02,000\nla\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        FakeService service;
        FakeService::Reply reply;
        reply.body = c.piece.repeated(4096);
        reply.contentType = "video/mp4";
        reply.repeatTo = 256LL * 1024 * 1024;
        service.route(QStringLiteral("GET"), QStringLiteral("/mv.mp4"), reply);
        FFmpegMoviePlayer player;
        std::optional<MoviePlayer::FinishReason> finished;
        player.setListener({{}, {}, {}, [&](MoviePlayer::FinishReason r) { finished = r; }});
        player.play(service.url(QStringLiteral("/mv.mp4")));
        ASSERT_TRUE(processEventsUntil([&] { return finished.has_value(); }, 20000));
        EXPECT_EQ(*finished, MoviePlayer::FinishReason::PlaybackError);
        player.stop();
        EXPECT_EQ(MoviePlayer::probeDuration(service.url(QStringLiteral("/mv.mp4"))), -1);
        ASSERT_TRUE(processEventsUntil([&] { return service.abandonedAnswers(QStringLiteral("/mv.mp4")) == 2; }, 5000))
            << service.abandonedAnswers(QStringLiteral("/mv.mp4")) << " of " << service.requestCount(QStringLiteral("/mv.mp4"));
        EXPECT_EQ(service.requestCount(QStringLiteral("/mv.mp4")), 2);
    }
    platform::AudioSink::setFactory({});
}

} // namespace
