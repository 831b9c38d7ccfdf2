#pragma once

#include "platform/OutputSource.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// The samples of a QtAudioSink waiting for its device, shared by the writer and the device on the
// audio thread. The writer's waits never depend on the device for long: while the device is not
// up, or has taken nothing for some seconds while it should be playing (a sound server that stopped
// answering), the queue plays into nothing at the sound's own pace, so the song goes on and a
// reset or the writer's owner is never held; the device takes over again as soon as it pulls.
class OutputQueue : public OutputSource {
public:
    using Steady = std::chrono::steady_clock;
    // How long a device that should be playing may take nothing before the queue plays on
    // without it; also how long a new queue waits for its device to come up. A stream of the
    // sound server may take nothing for about a second after its first pull.
    static constexpr std::chrono::milliseconds kDeviceSilence{3000};

    // A new stream of the format: drops what waited.
    void configure(int sampleRate, int channels);
    // Writer side (one thread). write returns once the samples are queued and a quarter second at
    // most waits; drain once everything queued has been played or dropped.
    void write(const qint16* samples, qint64 frames);
    void drain();
    // Any thread.
    void setPaused(bool paused);
    void reset();
    qint64 framesPlayed() const;
    // Device side (the audio thread).
    qint64 pull(char* data, qint64 maxBytes) override;
    void setDeviceUp(bool up, qint64 deviceBufferBytes = 0) override;
    bool paused() const override;

private:
    // Waits until no more than limit bytes wait, a reset came, or the queue was given up.
    void waitForRoom(std::unique_lock<std::mutex>& l, qint64 limit);
    // Whether the device is the one playing now; when not, plays what is due into nothing.
    bool deviceIsPlaying(Steady::time_point now);
    void playSilently(Steady::time_point now);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_pending;
    qint64 m_bytesPerFrame = 0;
    qint64 m_limitBytes = 0;
    int m_sampleRate = 0;
    qint64 m_playedFrames = 0;
    quint64 m_resets = 0;
    bool m_paused = false;
    bool m_deviceUp = false;
    qint64 m_deviceBufferBytes = 0;
    // The last sign of the device: its pull, its start, the queue's start or a resume.
    Steady::time_point m_lastSign;
    // Where playing into nothing stands; unset while the device plays or the queue is paused.
    Steady::time_point m_silentFrom;
    bool m_silent = false;
};

} // namespace platform
