#pragma once

#include "platform/AudioSink.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// Consumes samples at the pace a real device would, so that positions and ends of songs keep
// their timing on a machine without audio output.
class NullAudioSink : public AudioSink {
public:
    bool open(int sampleRate, int channels) override;
    void write(const qint16* samples, qint64 frames) override;
    void pause() override;
    void resume() override;
    void reset() override;
    void drain() override;
    qint64 framesPlayed() const override;

private:
    using Steady = std::chrono::steady_clock;
    qint64 playedLocked(Steady::time_point now) const;
    // Waits until no more than slack frames wait to be played, or a reset came.
    void waitUntilAhead(std::unique_lock<std::mutex>& l, qint64 slack);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_rate = 0;
    qint64 m_written = 0;    // frames accepted since open
    qint64 m_playedBase = 0; // frames played before the current run began
    Steady::time_point m_runStart;
    bool m_paused = false;
    quint64 m_resets = 0;
};

} // namespace platform
