/*
 * Hands samples from a writer to a pulling device through one byte buffer, with a single mutex
 * over all its state. write appends and then blocks in waitForRoom; pull takes bytes out and wakes
 * it. When pulls stay away too long, waitForRoom itself removes frames at the sample rate, so the
 * played count goes on. Waits remember m_resets and end once it changes, which is how configure
 * and reset release a blocked writer. Until configure has set a format, write and drain return at
 * once.
 */
#include "platform/OutputQueue.h"

#include "platform/PlatformLog.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// Passing time notifies nobody, so waitForRoom looks at the device again at least this often.
constexpr auto kLook = std::chrono::milliseconds(50);
}

void OutputQueue::configure(int sampleRate, int channels)
{
    std::lock_guard l(m_mutex);
    m_bytesPerFrame = qint64(channels) * 2;
    m_sampleRate = sampleRate;
    // A quarter second: 44100 Hz stereo gives 4 * 44100 / 4 = 44100 bytes, or 11025 frames.
    m_limitBytes = m_bytesPerFrame * sampleRate / 4;
    m_pending.clear();
    m_playedFrames = 0;
    m_lastSign = Steady::now();
    m_silent = false;
    ++m_resets;
    m_changed.notify_all();
}

void OutputQueue::write(const qint16* samples, qint64 frames)
{
    std::unique_lock l(m_mutex);
    if (m_bytesPerFrame <= 0 || frames <= 0)
        return;
    m_pending.append(reinterpret_cast<const char*>(samples), frames * m_bytesPerFrame);
    waitForRoom(l, m_limitBytes);
}

// Once the device has taken the last bytes, waits for as long as its own buffer takes to play.
void OutputQueue::drain()
{
    std::unique_lock l(m_mutex);
    if (m_bytesPerFrame <= 0 || m_sampleRate <= 0)
        return;
    // Taken before both waits, so a reset during the first also skips the second.
    const quint64 resets = m_resets;
    waitForRoom(l, 0);
    if (!m_deviceUp || m_resets != resets)
        return;
    // 16384 bytes at 4 bytes a frame and 44100 Hz make 92879 us.
    const auto us = m_deviceBufferBytes * 1000000 / (m_bytesPerFrame * m_sampleRate);
    m_changed.wait_for(l, std::chrono::microseconds(us), [&] { return m_resets != resets; });
}

void OutputQueue::waitForRoom(std::unique_lock<std::mutex>& l, qint64 limit)
{
    const quint64 resets = m_resets;
    while (m_resets == resets && m_pending.size() > limit) {
        if (m_paused || deviceIsPlaying(Steady::now())) {
            m_changed.wait_for(l, kLook);
            continue;
        }
        playSilently(Steady::now());
        if (m_pending.size() > limit) {
            // 441 frames too many at 44100 Hz are due in 10 ms; the extra millisecond covers the
            // rounding down.
            const qint64 excess = (m_pending.size() - limit) / m_bytesPerFrame;
            const auto due = std::chrono::microseconds(excess * 1000000 / m_sampleRate);
            m_changed.wait_for(l, std::min<Steady::duration>(due + std::chrono::milliseconds(1), kLook));
        }
    }
}

bool OutputQueue::deviceIsPlaying(Steady::time_point now)
{
    const bool playing = now - m_lastSign < kDeviceSilence;
    if (playing) {
        m_silent = false;
    } else if (!m_silent) {
        m_silent = true;
        // Counted from now, so the silence already waited out is not played in one burst.
        m_silentFrom = now;
        if (m_deviceUp)
            qCWarning(lcPlatform, "the sound device took nothing for 3 s: playing on without it");
        else
            qCWarning(lcPlatform, "no sound device: playing into nothing");
    }
    return playing;
}

void OutputQueue::playSilently(Steady::time_point now)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - m_silentFrom).count();
    const qint64 due = us * m_sampleRate / 1000000;
    const qint64 frames = std::min<qint64>(due, m_pending.size() / m_bytesPerFrame);
    if (frames <= 0)
        return;
    m_pending.remove(0, frames * m_bytesPerFrame);
    m_playedFrames += frames;
    // Advances by the frames taken, not to now, so fractions carry over: 10010 us at 44100 Hz give
    // 441 frames, worth 10000 us, and 10 us stay.
    m_silentFrom += std::chrono::microseconds(frames * 1000000 / m_sampleRate);
}

void OutputQueue::setPaused(bool paused)
{
    std::lock_guard l(m_mutex);
    if (m_paused == paused)
        return;
    m_paused = paused;
    // Time paused counts as neither silence of the device nor sound played into nothing.
    m_lastSign = Steady::now();
    m_silent = false;
    m_changed.notify_all();
}

bool OutputQueue::paused() const
{
    std::lock_guard l(m_mutex);
    return m_paused;
}

void OutputQueue::reset()
{
    std::lock_guard l(m_mutex);
    m_pending.clear();
    // Ends the waits; the played count stays, since dropped frames were not played.
    ++m_resets;
    m_changed.notify_all();
}

qint64 OutputQueue::framesPlayed() const
{
    std::lock_guard l(m_mutex);
    return m_playedFrames;
}

qint64 OutputQueue::pull(char* data, qint64 maxBytes)
{
    std::lock_guard l(m_mutex);
    qint64 n = std::min<qint64>(maxBytes, m_pending.size());
    if (m_bytesPerFrame > 0)
        n -= n % m_bytesPerFrame;
    std::memcpy(data, m_pending.constData(), size_t(n));
    m_pending.remove(0, n);
    if (m_bytesPerFrame > 0)
        m_playedFrames += n / m_bytesPerFrame;
    // A pull that finds nothing waiting is a sign of the device too.
    m_lastSign = Steady::now();
    if (m_silent) {
        m_silent = false;
        qCInfo(lcPlatform, "the sound device plays again");
    }
    // The device pulls many times a second: the writer is woken once it has room, not at each
    // pull only to find that it has none yet.
    if (m_pending.size() <= m_limitBytes)
        m_changed.notify_all();
    return n;
}

void OutputQueue::setDeviceUp(bool up, qint64 deviceBufferBytes)
{
    std::lock_guard l(m_mutex);
    m_deviceUp = up;
    m_deviceBufferBytes = deviceBufferBytes;
    // A device that went plays into nothing at once; one that came has a second to pull.
    m_lastSign = up ? Steady::now() : Steady::time_point();
    m_changed.notify_all();
}

} // namespace platform
