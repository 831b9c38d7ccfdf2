#include "screens/nowplaying/AudioInputSource.h"

#include "platform/AudioDevices.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/NowPlayingLog.h"

#include <QIODevice>

AudioInputSource::AudioInputSource() = default;

AudioInputSource::~AudioInputSource() { stop(); }

bool AudioInputSource::start(Consumer consumer)
{
    stop();
    m_source = platform::AudioDevices::instance().startInput(MXRecordSound::dataFormat(), 0);
    if (!m_source) {
        qCWarning(lcNowPlaying) << "no audio input to record from";
        return false;
    }
    m_input = m_source->input();
    if (!m_input) {
        qCWarning(lcNowPlaying) << "the audio input did not start: error" << m_source->error();
        m_source.reset();
        return false;
    }
    m_consumer = std::move(consumer);
    connect(m_input, &QIODevice::readyRead, this, &AudioInputSource::readAvailable);
    return true;
}

void AudioInputSource::stop()
{
    if (!m_source)
        return;
    readAvailable();
    m_source->stop();
    m_source.reset();
    m_input = nullptr;
    m_consumer = nullptr;
}

void AudioInputSource::readAvailable()
{
    if (!m_input || !m_consumer)
        return;
    const QByteArray pcm = m_input->readAll();
    if (!pcm.isEmpty())
        m_consumer(pcm);
}
