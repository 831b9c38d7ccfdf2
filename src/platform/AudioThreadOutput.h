#pragma once

#include "platform/AudioDeviceHandle.h"
#include "platform/PcmFormat.h"

#include <memory>

namespace platform {

class OutputSource;

// Plays what a source gives on the system's default output, from the audio thread
// (QtAudioSinkDevice): no call here waits for the sound server. While no stream plays (it is
// starting, its server went away or stopped answering) the source is not pulled.
class AudioThreadOutput {
public:
    explicit AudioThreadOutput(std::shared_ptr<OutputSource> source);

    // Starts a stream of the format anew.
    void start(const PcmFormat& format);
    void suspend() { m_device.suspend(); }
    void resume() { m_device.resume(); }

private:
    AudioDeviceHandle m_device;
};

} // namespace platform
