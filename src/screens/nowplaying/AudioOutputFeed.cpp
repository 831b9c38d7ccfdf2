#include "screens/nowplaying/AudioOutputFeed.h"

#include "screens/nowplaying/AudioOutput.h"

namespace {
// What the sink may take at any moment: the generator makes samples on demand.
constexpr qint64 kAlwaysAvailable = 1 << 16;
} // namespace

AudioOutputFeed::AudioOutputFeed(AudioOutput* output)
    : m_output(output)
{
}

qint64 AudioOutputFeed::bytesAvailable() const { return kAlwaysAvailable + QIODevice::bytesAvailable(); }

qint64 AudioOutputFeed::readData(char* data, qint64 maxSize) { return m_output->playCallback(data, maxSize); }
