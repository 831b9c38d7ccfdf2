#pragma once

#include <QtGlobal>

namespace platform {

// What an output on the audio thread plays (AudioThreadOutput): its stream pulls the bytes there.
class OutputSource {
public:
    virtual ~OutputSource() = default;

    // Audio thread: fills data with up to maxBytes, whole frames; answers the bytes filled.
    virtual qint64 pull(char* data, qint64 maxBytes) = 0;
    // Whether a stream that starts now begins suspended. Any thread.
    virtual bool paused() const { return false; }
    // Told on the audio thread when a stream starts (with the bytes its device holds) or goes.
    virtual void setDeviceUp(bool up, qint64 deviceBufferBytes = 0)
    {
        Q_UNUSED(up);
        Q_UNUSED(deviceBufferBytes);
    }
};

} // namespace platform
