#include "screens/nowplaying/AudioOutput.h"

#include "platform/AudioDevices.h"
#include "screens/nowplaying/AudioOutputFeed.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/SampleGenerator.h"


#include <cstring>

AudioOutput::AudioOutput()
    : AudioOutput(MXRecordSound::dataFormat())
{
}

AudioOutput::AudioOutput(const platform::PcmFormat& format)
    : m_format(format)
{
}

AudioOutput::~AudioOutput() { stop(); }

void AudioOutput::displayErrorAndExit(const QString& step, int status)
{
    qCWarning(lcNowPlaying) << "audio output failed at" << step << "with status" << status;
}

bool AudioOutput::start()
{
    stop();
    platform::AudioDevices& devices = platform::AudioDevices::instance();
    if (devices.defaultOutput().isEmpty()) {
        displayErrorAndExit(QStringLiteral("AudioComponentFindNext"), 0);
        return false;
    }
    if (!m_format.isValid() || !devices.outputTakes(m_format)) {
        displayErrorAndExit(QStringLiteral("AudioUnitSetProperty StreamFormat"), kFormatNotSupported);
        return false;
    }
    m_feed = std::make_unique<AudioOutputFeed>(this);
    m_feed->open(QIODevice::ReadOnly);
    m_sink = devices.startOutput(m_format, m_feed.get());
    if (!m_sink || m_sink->error() != 0) {
        displayErrorAndExit(QStringLiteral("AudioOutputUnitStart"), m_sink ? m_sink->error() : 0);
        stop();
        return false;
    }
    return true;
}

void AudioOutput::stop()
{
    m_sink.reset();
    m_feed.reset();
}

qint64 AudioOutput::playCallback(char* data, qint64 maxBytes)
{
    const int frameBytes = m_format.bytesPerFrame();
    if (frameBytes <= 0 || maxBytes < frameBytes)
        return 0;
    const qint64 bytes = maxBytes - maxBytes % frameBytes;
    QByteArray buffer(bytes, '\0');
    const int status = m_sampleDelegate ? m_sampleDelegate->generateSamples(buffer) : 0;
    // Logged once per failure, not once per buffer.
    if (status != 0 && status != m_lastStatus)
        qCWarning(lcNowPlaying) << "the sample generator failed with status" << status;
    m_lastStatus = status;
    if (status != 0 || buffer.size() != bytes)
        buffer.fill('\0', bytes);
    std::memcpy(data, buffer.constData(), size_t(bytes));
    return bytes;
}
