#include "platform/AudioDeviceHandle.h"

#include "platform/AudioThread.h"
#include "platform/AudioThreadDevice.h"

namespace platform {

AudioDeviceHandle::AudioDeviceHandle(AudioThreadDevice* device)
    : m_device(device)
    , m_run(AudioThread::adopt(device))
{
}

// Later, from the thread's own loop: Qt's stream handles events while it stops, and a device
// deleted there from inside one of its own calls would be used after it went. A run of the thread
// that ended took it along already.
AudioDeviceHandle::~AudioDeviceHandle()
{
    post([](AudioThreadDevice& device) { device.goLater(); });
}

void AudioDeviceHandle::post(std::function<void(AudioThreadDevice&)> call)
{
    AudioThread::postTo(m_run, [device = m_device, call = std::move(call)] {
        if (device)
            call(*device);
    });
}

void AudioDeviceHandle::suspend()
{
    post([](AudioThreadDevice& device) { device.suspend(); });
}

void AudioDeviceHandle::resume()
{
    post([](AudioThreadDevice& device) { device.resume(); });
}

} // namespace platform
