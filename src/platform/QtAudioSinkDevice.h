#pragma once

#include "platform/AudioThreadDevice.h"
#include "platform/PcmFormat.h"

#include <memory>

class QIODevice;

namespace platform {

class OutputSource;

// An output of the audio thread (AudioThreadOutput): plays what its source gives on the default
// output, starting another stream when one fails (AudioThreadDevice). Outputs that cannot start
// for some seconds are told to the application once (AudioSink::tellOutputLost) until one starts
// again.
class QtAudioSinkDevice : public AudioThreadDevice {
public:
    explicit QtAudioSinkDevice(std::shared_ptr<OutputSource> source);
    ~QtAudioSinkDevice() override;

    void start(const PcmFormat& format);

protected:
    const char* kind() const override { return "output"; }
    std::unique_ptr<AudioStream> openStream() override;
    void opened(AudioStream& stream) override;
    void closed() override;
    void dropped() override;
    // Over every output: the next song's sink does not begin the count anew.
    void noteStarted(bool started) override;

private:
    std::shared_ptr<OutputSource> m_source;
    PcmFormat m_format;
    std::unique_ptr<QIODevice> m_feed;
};

} // namespace platform
