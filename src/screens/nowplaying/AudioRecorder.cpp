/*
 * Runs a recording from input source to file. record() opens the writer and then starts the
 * source, whose blocks reach the writer through take(); with metering on they also collect until
 * updateMeters() measures and empties them. stop() ends the input before it finishes the file and
 * tells the handler.
 */
#include "screens/nowplaying/AudioRecorder.h"

#include "screens/nowplaying/AudioLevel.h"
#include "screens/nowplaying/NowPlayingLog.h"

AudioRecorder::AudioRecorder(const QString& path, const Settings& settings, std::unique_ptr<RecordInputSource> source)
    : m_path(path)
    , m_settings(settings)
    , m_source(std::move(source))
{
}

AudioRecorder::~AudioRecorder()
{
    // A recorder let go while recording keeps what it took.
    m_finished = nullptr;
    // The handler was cleared above, so it is not called with a recorder that is being destroyed.
    stop();
}

bool AudioRecorder::prepareToRecord()
{
    return m_writer.isOpen() || m_writer.open(m_path, m_settings.sampleRate, m_settings.channels);
}

bool AudioRecorder::record()
{
    if (m_recording)
        return true;
    if (!prepareToRecord())
        return false;
    m_writeFailed = false;
    if (!m_source || !m_source->start([this](const QByteArray& pcm) { take(pcm); })) {
        // Removes the file that prepareToRecord() has created.
        m_writer.abort();
        return false;
    }
    m_recording = true;
    return true;
}

void AudioRecorder::take(const QByteArray& pcm)
{
    if (m_metering)
        m_sinceUpdate.append(pcm);
    // After a failed write the input keeps running, but nothing more is written and stop() reports
    // failure.
    if (!m_writeFailed && !m_writer.write(pcm)) {
        qCWarning(lcNowPlaying) << "recording to" << m_path << "failed";
        m_writeFailed = true;
    }
}

void AudioRecorder::stop()
{
    if (!m_recording)
        return;
    m_source->stop();
    m_recording = false;
    const bool finished = m_writer.finish() && !m_writeFailed;
    if (m_finished)
        m_finished(this, finished);
}

void AudioRecorder::updateMeters()
{
    if (!m_metering)
        return;
    // Without new samples the previous level stays.
    if (const auto level = AudioLevel::measure(m_sinceUpdate))
        m_level = *level;
    m_sinceUpdate.clear();
}
