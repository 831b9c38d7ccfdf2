#pragma once

namespace platform {

// Sound as the application plays and records it: 16-bit signed samples, the channels of a frame
// side by side.
struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;

    int bytesPerFrame() const { return channels * 2; }
    bool isValid() const { return sampleRate > 0 && channels > 0; }
};

} // namespace platform
