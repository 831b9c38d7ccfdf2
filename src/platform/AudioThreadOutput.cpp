/*
 * Posts each start with its own copy of the format, since the call runs on the device's thread.
 */
#include "platform/AudioThreadOutput.h"

#include "platform/QtAudioSinkDevice.h"

namespace platform {

AudioThreadOutput::AudioThreadOutput(std::shared_ptr<OutputSource> source)
    : m_device(new QtAudioSinkDevice(std::move(source)))
{
}

void AudioThreadOutput::start(const PcmFormat& format)
{
    // The constructor makes no other kind of device, so the cast holds.
    m_device.post([format](AudioThreadDevice& device) { static_cast<QtAudioSinkDevice&>(device).start(format); });
}

} // namespace platform
