#pragma once

#include "playback/MoviePlayer.h"

#include <memory>

// MoviePlayer on FFmpeg: a decoding thread demuxes the video, writes the sound to the audio
// output (which paces it in real time) and queues the pictures; a showing thread hands each
// picture to the main thread when the sound clock (or, without sound, the wall clock) reaches
// it. Pictures are YUV 4:2:0, as the service's videos are; others are not shown.
class FFmpegMoviePlayer : public MoviePlayer {
public:
    FFmpegMoviePlayer();
    ~FFmpegMoviePlayer() override;

    void setListener(Listener listener) override;
    void play(const QString& address) override;
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override;
    double currentPlaybackTime() const override;
    void setCurrentPlaybackTime(double seconds) override;
    double duration() const override;
    // The bytes the demuxer's input has read (its AVIOContext's count) and how far into the
    // media the packets read so far reach.
    std::vector<AccessLogEvent> accessLog() const override;

    struct Shared;

private:
    void join();

    std::shared_ptr<Shared> m_shared;
};
