#pragma once

#include "platform/AudioStream.h"

#include <memory>

class QIODevice;

// A stream of Qt Multimedia: an output (QAudioSink) or an input (QAudioSource), which offer the
// same calls. Stopped when it goes.
template <typename Device>
class QtAudioStream : public platform::AudioStream {
public:
    QtAudioStream(std::unique_ptr<Device> device, QIODevice* input)
        : m_device(std::move(device))
        , m_input(input)
    {
    }
    ~QtAudioStream() override { m_device->stop(); }

    QIODevice* input() const override { return m_input; }
    int error() const override { return int(m_device->error()); }
    qint64 bufferSize() const override { return m_device->bufferSize(); }
    void suspend() override { m_device->suspend(); }
    void resume() override { m_device->resume(); }
    void stop() override { m_device->stop(); }

private:
    std::unique_ptr<Device> m_device;
    QIODevice* m_input;
};
