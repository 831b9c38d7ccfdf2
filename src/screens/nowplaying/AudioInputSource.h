#pragma once

#include "screens/nowplaying/RecordInputSource.h"

#include <memory>

namespace platform {
class AudioInput;
}

// The default audio input of the system, recorded on the audio thread. Without an input device
// start() fails.
class AudioInputSource : public RecordInputSource {
public:
    AudioInputSource();
    ~AudioInputSource() override;

    bool start(Consumer consumer) override;
    void stop() override;

private:
    std::unique_ptr<platform::AudioInput> m_input;
};
