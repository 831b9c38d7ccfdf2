#pragma once

#include "platform/AudioSink.h"

#include <QVector>

#include <memory>
#include <mutex>

namespace platform {

// Keeps every sample it is given, for tests. Samples are consumed at once, or at speed times
// real time when a pace is set (so that positions move while a test watches).
class CaptureAudioSink : public AudioSink {
public:
    // What all sinks made by one factory have received, shared with the test.
    struct Capture {
        mutable std::mutex mutex;
        QVector<qint16> samples;
        int sampleRate = 0;
        int channels = 0;
        int opens = 0;
        qint64 frames() const;
        double seconds() const;
    };

    explicit CaptureAudioSink(std::shared_ptr<Capture> capture, double speed = 0);

    // A factory for AudioSink::setFactory that records into capture.
    static Factory factory(std::shared_ptr<Capture> capture, double speed = 0);

    bool open(int sampleRate, int channels) override;
    void write(const qint16* samples, qint64 frames) override;
    void pause() override;
    void resume() override;
    void reset() override;
    void drain() override;
    qint64 framesPlayed() const override;

private:
    std::shared_ptr<Capture> m_capture;
    std::unique_ptr<AudioSink> m_pace;
    mutable std::mutex m_mutex;
    qint64 m_written = 0;
    int m_channels = 0;
    double m_speed = 0;
};

} // namespace platform
