#include "platform/AudioInput.h"

#include "platform/AudioInputDevice.h"
#include "platform/MainThread.h"

namespace platform {

namespace {

// On the audio thread: hands pcm to the main thread, where an input gone meanwhile drops it.
AudioInputDevice::Delivery toMain(std::shared_ptr<bool> open, AudioInput::Consumer consumer)
{
    return [open = std::move(open), consumer = std::move(consumer)](const QByteArray& pcm) {
        postToMain([open, consumer, pcm] {
            if (*open)
                consumer(pcm);
        });
    };
}

} // namespace

AudioInput::AudioInput(const PcmFormat& format, qint64 bufferBytes, Consumer consumer)
    : m_open(std::make_shared<bool>(true))
    , m_device(new AudioInputDevice(format, bufferBytes, toMain(m_open, std::move(consumer))))
{
    m_device.post([](AudioThreadDevice& device) { device.start(); });
}

AudioInput::~AudioInput() { *m_open = false; }

} // namespace platform
