/*
 * Appends the samples of each write to a record shared between sinks, under the record's lock, and
 * counts this sink's own frames under another. With a speed above zero, a pace sink gets the same
 * writes and control calls, and the position comes from it. Without one, the position is the count
 * of frames written, and pause, resume, reset and drain change nothing. A write before a
 * successful open is dropped, as the channel count is still 0.
 */
#include "platform/CaptureAudioSink.h"

#include "platform/NullAudioSink.h"

#include <cstring>

namespace platform {

qint64 CaptureAudioSink::Capture::frames() const
{
    std::lock_guard<std::mutex> l(mutex);
    // Samples of all channels count here: 960 samples in 2 channels are 480 frames.
    return channels > 0 ? samples.size() / channels : 0;
}

double CaptureAudioSink::Capture::seconds() const
{
    // frames() takes the same mutex, which is not recursive, so it has to return before the lock
    // below.
    const qint64 n = frames();
    std::lock_guard<std::mutex> l(mutex);
    return sampleRate > 0 ? double(n) / sampleRate : 0.0;
}

CaptureAudioSink::CaptureAudioSink(std::shared_ptr<Capture> capture, double speed)
    : m_capture(std::move(capture))
{
    if (speed > 0)
        m_pace = std::make_unique<NullAudioSink>();
    // At speed 4 a 44100 Hz stream opens the pace at 176400 Hz.
    m_speed = speed;
}

AudioSink::Factory CaptureAudioSink::factory(std::shared_ptr<Capture> capture, double speed)
{
    return [capture, speed] { return std::make_unique<CaptureAudioSink>(capture, speed); };
}

bool CaptureAudioSink::open(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    {
        std::lock_guard<std::mutex> l(m_capture->mutex);
        m_capture->sampleRate = sampleRate;
        m_capture->channels = channels;
        ++m_capture->opens;
    }
    std::lock_guard<std::mutex> l(m_mutex);
    m_channels = channels;
    m_written = 0;
    // The pace sink runs speed times faster than the stream's rate.
    return !m_pace || m_pace->open(int(sampleRate * m_speed), channels);
}

void CaptureAudioSink::write(const qint16* samples, qint64 frames)
{
    int channels;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        channels = m_channels;
    }
    if (frames <= 0 || channels <= 0)
        return;
    {
        std::lock_guard<std::mutex> l(m_capture->mutex);
        const qint64 n = frames * channels;
        const qsizetype at = m_capture->samples.size();
        m_capture->samples.resize(at + n);
        std::memcpy(m_capture->samples.data() + at, samples, size_t(n) * sizeof(qint16));
    }
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_written += frames;
    }
    // Neither lock is held here, so a pace that blocks does not hold up readers of the record or
    // the position.
    if (m_pace)
        m_pace->write(samples, frames);
}

void CaptureAudioSink::pause()
{
    if (m_pace)
        m_pace->pause();
}

void CaptureAudioSink::resume()
{
    if (m_pace)
        m_pace->resume();
}

void CaptureAudioSink::reset()
{
    if (m_pace)
        m_pace->reset();
}

void CaptureAudioSink::drain()
{
    if (m_pace)
        m_pace->drain();
}

qint64 CaptureAudioSink::framesPlayed() const
{
    if (m_pace)
        return m_pace->framesPlayed();
    std::lock_guard<std::mutex> l(m_mutex);
    return m_written;
}

} // namespace platform
