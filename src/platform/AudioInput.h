#pragma once

#include "platform/AudioDeviceHandle.h"
#include "platform/PcmFormat.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace platform {

// Records from the system's default input, from the audio thread (AudioInputDevice): no call
// here waits for the sound server. What the input takes reaches the consumer on the main thread,
// through its loop, until the input goes: a stream that is starting, or whose server went away or
// stopped answering, delivers nothing meanwhile. Main thread only.
class AudioInput {
public:
    using Consumer = std::function<void(const QByteArray& pcm)>;

    // Starts at once; bufferBytes is what the stream holds (0: the device's choice).
    AudioInput(const PcmFormat& format, qint64 bufferBytes, Consumer consumer);
    // What has not reached the consumer yet never does.
    ~AudioInput();

    void suspend() { m_device.suspend(); }
    void resume() { m_device.resume(); }

private:
    // Whether the input still takes deliveries: read and written on the main thread only.
    std::shared_ptr<bool> m_open;
    AudioDeviceHandle m_device;
};

} // namespace platform
