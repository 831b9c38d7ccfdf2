#pragma once

#include "platform/AudioSink.h"

#include <memory>

namespace platform {

class AudioThreadOutput;
class OutputQueue;

// The system's default audio output (AudioDevices). The output lives on the audio thread
// (AudioThreadOutput) and pulls from a queue that write() fills; write() blocks while a quarter
// second waits. No call here waits for the audio thread or the main thread: the output is asked
// for what it must do, and while it does not play (it is starting, its sound server went away or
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
    // Made with the first open.
    std::unique_ptr<AudioThreadOutput> m_output;
};

} // namespace platform
