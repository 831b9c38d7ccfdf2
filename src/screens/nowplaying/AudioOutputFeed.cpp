#include "screens/nowplaying/AudioOutputFeed.h"

#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/SampleGenerator.h"

#include <QByteArray>

#include <cstring>

AudioOutputFeed::AudioOutputFeed(const platform::PcmFormat& format)
    : m_format(format)
{
}

std::shared_ptr<SampleGenerator> AudioOutputFeed::generator() const
{
    std::lock_guard lock(m_mutex);
    return m_generator;
}

void AudioOutputFeed::setGenerator(std::shared_ptr<SampleGenerator> generator)
{
    std::lock_guard lock(m_mutex);
    m_generator = std::move(generator);
}

// The generator renders under the lock, so that one replaced meanwhile is not in use as it goes.
qint64 AudioOutputFeed::pull(char* data, qint64 maxBytes)
{
    const int frameBytes = m_format.bytesPerFrame();
    if (frameBytes <= 0 || maxBytes < frameBytes)
        return 0;
    const qint64 bytes = maxBytes - maxBytes % frameBytes;
    QByteArray buffer(bytes, '\0');
    std::lock_guard lock(m_mutex);
    const int status = m_generator ? m_generator->generateSamples(buffer) : 0;
    // Logged once per failure, not once per buffer.
    if (status != 0 && status != m_lastStatus)
        qCWarning(lcNowPlaying) << "the sample generator failed with status" << status;
    m_lastStatus = status;
    if (status != 0 || buffer.size() != bytes)
        buffer.fill('\0', bytes);
    std::memcpy(data, buffer.constData(), size_t(bytes));
    return bytes;
}
