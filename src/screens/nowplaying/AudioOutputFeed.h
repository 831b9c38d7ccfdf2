#pragma once

#include "platform/OutputSource.h"
#include "platform/PcmFormat.h"

#include <QtGlobal>

#include <memory>
#include <mutex>

class SampleGenerator;

// What an AudioOutput's stream pulls, on the audio thread: every read is rendered by the sample
// generator, which the output's owner may replace meanwhile.
class AudioOutputFeed : public platform::OutputSource {
public:
    explicit AudioOutputFeed(const platform::PcmFormat& format);

    std::shared_ptr<SampleGenerator> generator() const;
    void setGenerator(std::shared_ptr<SampleGenerator> generator);

    // Fills data with the generator's samples (silence without one, or when it fails); answers
    // the bytes filled, a whole number of frames.
    qint64 pull(char* data, qint64 maxBytes) override;

private:
    const platform::PcmFormat m_format;
    mutable std::mutex m_mutex;
    std::shared_ptr<SampleGenerator> m_generator;
    int m_lastStatus = 0;
};
