/*
 * Plays a generator's samples through the default output. The feed holds the generator and is
 * shared with the stream object, so the generator can be replaced without restarting the stream.
 * start() checks device and format before it builds a new stream, and playCallback() reads from
 * the same feed directly.
 */
#include "screens/nowplaying/AudioOutput.h"

#include "platform/AudioThread.h"
#include "platform/AudioThreadOutput.h"
#include "screens/nowplaying/AudioOutputFeed.h"
#include "screens/nowplaying/MXRecordSound.h"
#include "screens/nowplaying/NowPlayingLog.h"

AudioOutput::AudioOutput()
    : AudioOutput(MXRecordSound::dataFormat())
{
}

// Feed and stream get the same format, so both agree on the size of a frame.
AudioOutput::AudioOutput(const platform::PcmFormat& format)
    : m_format(format)
    , m_feed(std::make_shared<AudioOutputFeed>(format))
{
}

// The stream stops on the audio thread, after the output has gone.
AudioOutput::~AudioOutput() = default;

std::shared_ptr<SampleGenerator> AudioOutput::sampleDelegate() const { return m_feed->generator(); }

void AudioOutput::setSampleDelegate(std::shared_ptr<SampleGenerator> generator)
{
    m_feed->setGenerator(std::move(generator));
}

void AudioOutput::displayErrorAndExit(const QString& step, int status)
{
    qCWarning(lcNowPlaying) << "audio output failed at" << step << "with status" << status;
}

bool AudioOutput::start()
{
    // Dropping the old stream first means that a failed start leaves isStarted() false.
    m_output.reset();
    if (!platform::AudioThread::mayHaveDefaultOutput()) {
        displayErrorAndExit(QStringLiteral("AudioComponentFindNext"), 0);
        return false;
    }
    if (!m_format.isValid()) {
        displayErrorAndExit(QStringLiteral("AudioUnitSetProperty StreamFormat"), kFormatNotSupported);
        return false;
    }
    m_output = std::make_unique<platform::AudioThreadOutput>(m_feed);
    m_output->start(m_format);
    return true;
}

qint64 AudioOutput::playCallback(char* data, qint64 maxBytes) { return m_feed->pull(data, maxBytes); }
