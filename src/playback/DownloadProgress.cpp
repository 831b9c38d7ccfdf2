/*
 * Polls the received and total bytes through an installed source function, announces growth, and
 * measures how long the song stays incomplete and how often its download stalls. songRequested
 * restarts the measurements without touching the timer.
 */
#include "playback/DownloadProgress.h"

#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"

namespace {
constexpr qint64 kTickMs = 200;
// Ticks without new bytes that make one stall (2 s), and the most that are counted.
constexpr unsigned kStallTicks = 10;
constexpr unsigned kMaxPauseTicks = 20;
} // namespace

std::shared_ptr<DownloadProgress> DownloadProgress::instance()
{
    return platform::Singleton<DownloadProgress>::shared();
}

void DownloadProgress::reset() { platform::Singleton<DownloadProgress>::reset(); }

DownloadProgress::DownloadProgress() = default;

DownloadProgress::~DownloadProgress() { stopCacheProgressTimer(); }

void DownloadProgress::setSource(std::function<Received()> source, std::function<void()> announceBytes)
{
    m_source = std::move(source);
    m_announce = std::move(announceBytes);
}

void DownloadProgress::songRequested(double startPlayTime)
{
    m_startPlayTime = startPlayTime;
    m_bufferTime = 0;
    m_bufferTimes = 0;
    m_bufferPauseTimes = 0;
    m_preProgressLen = 0;
}

void DownloadProgress::startCacheProgressTimer()
{
    if (!m_timer)
        schedule();
}

void DownloadProgress::stopCacheProgressTimer()
{
    if (m_timer)
        m_timerClock->cancel(m_timer);
    m_timer = 0;
    m_timerClock.reset();
}

void DownloadProgress::stopCacheProgressTimerWhenPlayLocal()
{
    if (m_timer)
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("cache_progress_finished"));
    stopCacheProgressTimer();
}

void DownloadProgress::schedule()
{
    if (!m_timerClock)
        m_timerClock = platform::Clock::shared();
    // Each shot arms the next by hand; a stop made from within cacheProgressProc zeroes m_timer,
    // which ends the chain here.
    m_timer = m_timerClock->schedule(kTickMs, &m_context, [this] {
        cacheProgressProc();
        if (m_timer)
            schedule();
    });
}

void DownloadProgress::cacheProgressProc()
{
    const Received r = m_source ? m_source() : Received{};
    if (r.length < r.total) {
        // Updated only while bytes are missing, so the last incomplete tick stands: requested at
        // 100.0 s and last incomplete at 112.4 s gives 12.4.
        m_bufferTime = platform::Clock::shared()->nowSeconds() - m_startPlayTime;
        if (r.length == m_preProgressLen) {
            // A stall counts once, on its tenth tick: 25 ticks without bytes take
            // m_bufferPauseTimes to 20 but add only 1 to m_bufferTimes. New bytes reset the ticks,
            // so a later stall counts again.
            if (m_bufferPauseTimes < kMaxPauseTicks && ++m_bufferPauseTimes == kStallTicks)
                ++m_bufferTimes;
        } else {
            m_bufferPauseTimes = 0;
        }
    }
    if (r.length > 0 && r.length != m_preProgressLen) {
        m_preProgressLen = r.length;
        if (m_announce)
            m_announce();
    }
}
