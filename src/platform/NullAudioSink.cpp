/*
 * Stands in for a sound device by letting the steady clock consume frames at the sample rate.
 * Samples are not looked at; only counts are kept: m_written for frames accepted, and m_playedBase
 * plus the time since m_runStart for frames played. Writers block in waitUntilAhead until the
 * queue is short enough, and open must succeed before writes count.
 */
#include "platform/NullAudioSink.h"

#include <algorithm>

namespace platform {

bool NullAudioSink::open(int sampleRate, int channels)
{
    if (sampleRate <= 0 || channels <= 0)
        return false;
    std::lock_guard<std::mutex> l(m_mutex);
    m_rate = sampleRate;
    m_written = m_playedBase = 0;
    m_runStart = Steady::now();
    return true;
}

// Frames played: those of earlier runs plus what the clock has consumed of the current run.
qint64 NullAudioSink::playedLocked(Steady::time_point now) const
{
    if (m_rate <= 0)
        return 0;
    const qint64 pending = m_written - m_playedBase;
    if (m_paused)
        return m_playedBase;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - m_runStart).count();
    // At 44100 Hz, 500000 microseconds give 22050 frames; with only 1000 pending, the count stops
    // at 1000.
    const qint64 byClock = us * m_rate / 1000000;
    return m_playedBase + std::min(pending, byClock);
}

void NullAudioSink::write(const qint16*, qint64 frames)
{
    std::unique_lock<std::mutex> l(m_mutex);
    if (m_rate <= 0 || frames <= 0)
        return;
    // A run restarts after the sink ran dry, so that silence does not count as played sound.
    const auto now = Steady::now();
    if (!m_paused && playedLocked(now) >= m_written) {
        m_playedBase = m_written;
        m_runStart = now;
    }
    m_written += frames;
    // Keep at most a tenth of a second queued, as a device buffer would.
    waitUntilAhead(l, m_rate / 10);
}

void NullAudioSink::drain()
{
    std::unique_lock<std::mutex> l(m_mutex);
    if (m_rate > 0)
        waitUntilAhead(l, 0);
}

void NullAudioSink::waitUntilAhead(std::unique_lock<std::mutex>& l, qint64 slack)
{
    // A reset during the wait changes this count, which releases the waiter even if new frames
    // were queued since.
    const quint64 resets = m_resets;
    while (m_resets == resets) {
        const auto t = Steady::now();
        const qint64 ahead = m_written - playedLocked(t);
        if (ahead <= slack)
            break;
        if (m_paused) {
            // Time does not consume frames while paused, so only resume or reset can end this
            // wait.
            m_wake.wait(l);
            continue;
        }
        // With 5292 frames ahead, a slack of 4410 and 44100 Hz, this is 20000 microseconds; the 1
        // ms floor keeps a tiny remainder from spinning.
        const auto waitUs = (ahead - slack) * 1000000 / m_rate;
        m_wake.wait_for(l, std::chrono::microseconds(std::max<qint64>(waitUs, 1000)));
    }
}

void NullAudioSink::pause()
{
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_paused)
        return;
    // Taken before m_paused is set, because playedLocked leaves out the current run once paused.
    m_playedBase = playedLocked(Steady::now());
    m_paused = true;
}

void NullAudioSink::resume()
{
    std::lock_guard<std::mutex> l(m_mutex);
    if (!m_paused)
        return;
    m_paused = false;
    m_runStart = Steady::now();
    m_wake.notify_all();
}

void NullAudioSink::reset()
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_playedBase = playedLocked(Steady::now());
    // Drops the queued frames but keeps the played count.
    m_written = m_playedBase;
    m_runStart = Steady::now();
    ++m_resets;
    m_wake.notify_all();
}

qint64 NullAudioSink::framesPlayed() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return playedLocked(Steady::now());
}

} // namespace platform
