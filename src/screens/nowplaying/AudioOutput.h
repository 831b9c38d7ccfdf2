#pragma once

#include "platform/PcmFormat.h"

#include <QString>

#include <memory>

class AudioOutputFeed;
class SampleGenerator;

namespace platform {
class AudioStream;
}

// Plays what a sample generator makes through the default audio output. start() reports a step
// that fails and leaves the output stopped; unlike the platform code it stands in for, it never
// ends the process over a missing or refusing device. Main thread only.
class AudioOutput {
public:
    // Status of a format the device does not take.
    static constexpr int kFormatNotSupported = -10868;

    // 16-bit mono at 8000 Hz, the recorder's format.
    AudioOutput();
    explicit AudioOutput(const platform::PcmFormat& format);
    ~AudioOutput();

    platform::PcmFormat audioFormat() const { return m_format; }
    std::shared_ptr<SampleGenerator> sampleDelegate() const { return m_sampleDelegate; }
    void setSampleDelegate(std::shared_ptr<SampleGenerator> generator) { m_sampleDelegate = std::move(generator); }

    // Opens the default output and starts pulling samples; false after a step failed.
    bool start();
    bool isStarted() const { return m_sink != nullptr; }

    // Fills data with the generator's samples (silence without one, or when it fails); answers
    // the bytes filled, a whole number of frames.
    qint64 playCallback(char* data, qint64 maxBytes);

    // Logs the failed step and its status.
    static void displayErrorAndExit(const QString& step, int status);

private:
    void stop();

    platform::PcmFormat m_format;
    std::shared_ptr<SampleGenerator> m_sampleDelegate;
    std::unique_ptr<AudioOutputFeed> m_feed;
    std::unique_ptr<platform::AudioStream> m_sink;
    int m_lastStatus = 0;
};
