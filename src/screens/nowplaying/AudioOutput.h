#pragma once

#include "platform/PcmFormat.h"

#include <QString>

#include <memory>

class AudioOutputFeed;
class SampleGenerator;

namespace platform {
class AudioThreadOutput;
}

// Plays what a sample generator makes through the default audio output. The output's stream
// lives on the audio thread, where the generator renders, so that no call here waits for the
// sound server. start() reports a step that fails and leaves the output stopped; unlike the
// platform code it stands in for, it never ends the process over a missing or refusing device.
// Main thread only.
class AudioOutput {
public:
    // Status of a format the device does not take.
    static constexpr int kFormatNotSupported = -10868;

    // 16-bit mono at 8000 Hz, the recorder's format.
    AudioOutput();
    explicit AudioOutput(const platform::PcmFormat& format);
    ~AudioOutput();

    platform::PcmFormat audioFormat() const { return m_format; }
    std::shared_ptr<SampleGenerator> sampleDelegate() const;
    void setSampleDelegate(std::shared_ptr<SampleGenerator> generator);

    // Starts pulling samples from the default output; false when there is no output or the
    // format is not one. What is known only once the stream starts (the server refusing it, a
    // server that does not answer) does not hold the call: the stream starts once it can.
    bool start();
    bool isStarted() const { return m_output != nullptr; }

    // Fills data with the generator's samples (silence without one, or when it fails); answers
    // the bytes filled, a whole number of frames.
    qint64 playCallback(char* data, qint64 maxBytes);

    // Logs the failed step and its status.
    static void displayErrorAndExit(const QString& step, int status);

private:
    platform::PcmFormat m_format;
    std::shared_ptr<AudioOutputFeed> m_feed;
    std::unique_ptr<platform::AudioThreadOutput> m_output;
};
