#pragma once

#include <QByteArray>

// Makes the samples an AudioOutput plays, on the audio thread: fills the whole buffer in the
// output's format and answers 0, or any other status to have the buffer played as silence.
class SampleGenerator {
public:
    virtual ~SampleGenerator() = default;
    virtual int generateSamples(QByteArray& buffer) = 0;
};
