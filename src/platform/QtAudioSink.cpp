#include "platform/QtAudioSink.h"

#include "platform/AudioThreadOutput.h"
#include "platform/OutputQueue.h"

namespace platform {

QtAudioSink::QtAudioSink()
    : m_queue(std::make_shared<OutputQueue>())
{
}

// The output stops on its audio thread, after this sink has gone.
QtAudioSink::~QtAudioSink() { m_queue->reset(); }

bool QtAudioSink::open(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    m_queue->configure(sampleRate, channels);
    if (!m_output)
        m_output = std::make_unique<AudioThreadOutput>(m_queue);
    m_output->start(PcmFormat{sampleRate, channels});
    return true;
}

void QtAudioSink::write(const qint16* samples, qint64 frames) { m_queue->write(samples, frames); }

void QtAudioSink::drain() { m_queue->drain(); }

// The engine pauses and resumes under its queue's lock, which the main thread may be waiting
// for: these never wait for the output.
void QtAudioSink::pause()
{
    m_queue->setPaused(true);
    if (m_output)
        m_output->suspend();
}

void QtAudioSink::resume()
{
    m_queue->setPaused(false);
    if (m_output)
        m_output->resume();
}

void QtAudioSink::reset() { m_queue->reset(); }

qint64 QtAudioSink::framesPlayed() const { return m_queue->framesPlayed(); }

} // namespace platform
