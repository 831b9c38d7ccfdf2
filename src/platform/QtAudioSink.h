#pragma once

#include "platform/AudioSink.h"

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace platform {

class AudioStream;
class QtAudioSinkFeed;

// The system's default audio output (AudioDevices). The device lives on the main thread and pulls
// samples from a small queue that write() fills; write() blocks while a quarter second waits.
class QtAudioSink : public AudioSink {
public:
    QtAudioSink();
    ~QtAudioSink() override;

    // Whether the system names a default audio output.
    static bool deviceAvailable();

    bool open(int sampleRate, int channels) override;
    void write(const qint16* samples, qint64 frames) override;
    void pause() override;
    void resume() override;
    void reset() override;
    void drain() override;
    qint64 framesPlayed() const override;

private:
    friend class QtAudioSinkFeed;
    qint64 pull(char* data, qint64 maxBytes);
    void closeDevice();
    // Runs fn on the main thread without waiting for it: callers may hold locks that the main
    // thread needs. Calls still queued when the sink is destroyed are dropped.
    void onMainSoon(std::function<void()> fn);

    mutable std::mutex m_mutex;
    std::condition_variable m_space;
    QByteArray m_pending;
    qint64 m_bytesPerFrame = 0;
    qint64 m_limitBytes = 0;
    qint64 m_pulledFrames = 0;
    quint64 m_resets = 0;
    int m_sampleRate = 0;
    qint64 m_deviceBufferBytes = 0; // what the device holds after pulling, learnt at open
    std::unique_ptr<AudioStream> m_device; // main thread only
    QtAudioSinkFeed* m_feed = nullptr;
    QObject* m_mainContext; // lives on the main thread; queued device calls target it
};

} // namespace platform
