#pragma once

#include "platform/AudioThreadDevice.h"
#include "platform/PcmFormat.h"

#include <QByteArray>

#include <functional>

class QIODevice;

namespace platform {

// An input of the audio thread (AudioInput): records from the default input, starting another
// stream when one fails (AudioThreadDevice), and hands what it reads to its delivery, there.
class AudioInputDevice : public AudioThreadDevice {
public:
    using Delivery = std::function<void(const QByteArray& pcm)>;

    // bufferBytes: what the stream holds (0: the device's choice).
    AudioInputDevice(const PcmFormat& format, qint64 bufferBytes, Delivery delivery);
    ~AudioInputDevice() override;

protected:
    const char* kind() const override { return "input"; }
    std::unique_ptr<AudioStream> openStream() override;
    void opened(AudioStream& stream) override;
    // What the stream still holds is delivered before it stops.
    void closing(AudioStream& stream) override;
    void noteStarted(bool started) override;

private:
    void read(QIODevice* input);

    PcmFormat m_format;
    qint64 m_bufferBytes;
    Delivery m_delivery;
};

} // namespace platform
