#include "screens/nowplaying/AudioOutput.h"

#include "screens/nowplaying/AudioOutputFeed.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/SampleGenerator.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <cstring>

AudioOutput::AudioOutput()
    : AudioOutput(MXRecordSound::dataFormat())
{
}

AudioOutput::AudioOutput(const QAudioFormat& format)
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
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        displayErrorAndExit(QStringLiteral("AudioComponentFindNext"), 0);
        return false;
    }
    if (!m_format.isValid() || !device.isFormatSupported(m_format)) {
        displayErrorAndExit(QStringLiteral("AudioUnitSetProperty StreamFormat"), kFormatNotSupported);
        return false;
    }
    m_feed = std::make_unique<AudioOutputFeed>(this);
    m_feed->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    m_sink->start(m_feed.get());
    if (m_sink->error() != QAudio::NoError) {
        displayErrorAndExit(QStringLiteral("AudioOutputUnitStart"), int(m_sink->error()));
        stop();
        return false;
    }
    return true;
}

void AudioOutput::stop()
{
    if (m_sink)
        m_sink->stop();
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
