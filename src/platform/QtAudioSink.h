#pragma once

#include "platform/AudioSink.h"

#include <QPointer>

#include <memory>

namespace platform {

class OutputQueue;
class QtAudioSinkDevice;

// The system's default audio output (AudioDevices). The device lives on the audio thread
// (AudioThread) and pulls from a queue that write() fills; write() blocks while a quarter second
// waits. No call here waits for the audio thread or the main thread: the device is asked for
// what it must do, and while it does not play (it is starting, its sound server went away or
// stopped answering), the queue plays into nothing at the sound's own pace.
class QtAudioSink : public AudioSink {
public:
    QtAudioSink();
    ~QtAudioSink() override;

    bool open(int sampleRate, int channels) override;
    void write(const qint16* samples, qint64 frames) override;
    void pause() override;
    void resume() override;
    void reset() override;
    void drain() override;
    qint64 framesPlayed() const override;

private:
    std::shared_ptr<OutputQueue> m_queue;
    // The device, made here and then touched on its audio thread only, through the calls queued
    // for the run of that thread where it lives; it goes with that run when the run ends first.
    // Guarded: the device may have gone with its thread's run, or be going while a call for it
    // waits (a stream's stop may turn the thread's loop).
    QPointer<QtAudioSinkDevice> m_device;
    bool m_made = false;
    quint64 m_run = 0;
};

} // namespace platform
