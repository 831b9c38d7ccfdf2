/*
 * Play states and progress arrive from the notification center: playStateChange() turns states
 * into counts, and cumputerPlayTime() turns progress into elapsed time. A timer that re-arms
 * itself runs savePlayInfoTimerProc(), which writes the counts to the settings, while
 * sendPlayStatistic() reports on request. Both of these clear the counts only after
 * sendTodayPlayInfo() returned true, so a refused report loses no plays.
 */
#include "statistic/PlayStatisticMgr.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticMgr.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

QMutex g_sourceMutex;
std::function<bool()> g_isPlayOnline;

bool isPlayOnline()
{
    // The function is copied under the lock and called outside it, so it may take its time or
    // install another source without a deadlock.
    std::function<bool()> source;
    {
        QMutexLocker lock(&g_sourceMutex);
        source = g_isPlayOnline;
    }
    return source && source();
}

bool connected() { return ServiceEnvironment::instance()->isNetConnected(); }

} // namespace

// 978307200 is the number of seconds from 1970 to 2001, so a clock at 978307260 gives 60.
double PlayStatisticMgr::nowSince2001() { return platform::Clock::shared()->nowSeconds() - 978307200.0; }

std::shared_ptr<PlayStatisticMgr> PlayStatisticMgr::shareInstance()
{
    return platform::Singleton<PlayStatisticMgr>::shared();
}

std::shared_ptr<PlayStatisticMgr> PlayStatisticMgr::current() { return platform::Singleton<PlayStatisticMgr>::current(); }

void PlayStatisticMgr::resetInstance() { platform::Singleton<PlayStatisticMgr>::reset(); }

void PlayStatisticMgr::setIsPlayOnlineSource(std::function<bool()> source)
{
    QMutexLocker lock(&g_sourceMutex);
    g_isPlayOnline = std::move(source);
}

PlayStatisticMgr::PlayStatisticMgr()
{
    // Its timers fire on the main thread, wherever the manager was made.
    if (QCoreApplication::instance())
        m_timerOwner.moveToThread(QCoreApplication::instance()->thread());
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("PALY_STATE"), this,
                        [this](const QString&, const QVariantMap& info) { playStateChange(info); });
    center->addObserver(QStringLiteral("PLAY_PROGRSS"), this,
                        [this](const QString&, const QVariantMap& info) { cumputerPlayTime(info); });
    startSavePlayInfoTimer();
}

PlayStatisticMgr::~PlayStatisticMgr()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    m_timerClock->cancel(m_timer);
}

// Arms a single run; the callback saves first and then arms the next one. The clock is kept
// because cancel() must go to the clock that scheduled the timer.
void PlayStatisticMgr::startSavePlayInfoTimer()
{
    m_timerClock = platform::Clock::shared();
    m_timer = m_timerClock->schedule(kSaveIntervalMs, &m_timerOwner, [this] {
        savePlayInfoTimerProc();
        startSavePlayInfoTimer();
    });
}

void PlayStatisticMgr::playStateChange(const QVariantMap& info)
{
    const int cur = info.value(QStringLiteral("CurState")).toInt();
    const int pre = info.value(QStringLiteral("PreState")).toInt();
    if (cur == 1)
        return;
    const bool online = isPlayOnline();
    // A change from 3 to 2 counts for a local song but not for a streamed one; state 13 counts for
    // both, whatever came before.
    const bool counted = (cur == 2 && (pre == 0 || pre == 3 || pre == 21) && !online) || cur == 13;
    if (counted) {
        if (connected())
            RealtimeMonitor::realtimeMonitor()->sendMonitor(16, 1, 1);
        ++m_playSongCount;
        ++m_playNumAssistance;
        if (!online)
            ++m_localPlaySongCount;
        statisticWhenStartPlay();
    } else if (cur == 5) {
        ++m_completePlaySongCount;
    } else if (cur == 8 && connected()) {
        RealtimeMonitor::realtimeMonitor()->sendMonitor(16, 0, 1);
    }
}

void PlayStatisticMgr::statisticWhenStartPlay()
{
    const auto stats = StatisticMgr::statisticMgr();
    if (nowSince2001() - ConfigProtocol::lastUpPlayTime() > 86400)
        stats->sendStartUsing(2);
    stats->sendActive();
    stats->senduserActive();
}

void PlayStatisticMgr::cumputerPlayTime(const QVariantMap& info)
{
    // A negative duration is ignored; a missing one reads as 0 and still moves the time on.
    if (info.value(QStringLiteral("CurDuration")).toDouble() < 0)
        return;
    const double now = nowSince2001();
    if (m_assistPlayStartTime == 0)
        m_assistPlayStartTime = now;
    if (m_bResetPlayStartTime) {
        m_bResetPlayStartTime = false;
        m_assistPlayStartTime = now;
    }
    // Time since the first progress, gaps between songs included: a start at 1000 and progress at
    // 1090 give 90. After zeroCounts() the next progress becomes the new start and gives 0.
    m_totalPlayTime = now - m_assistPlayStartTime;
}

void PlayStatisticMgr::zeroCounts()
{
    m_playSongCount = 0;
    m_localPlaySongCount = 0;
    m_completePlaySongCount = 0;
    m_totalPlayTime = 0;
    m_bResetPlayStartTime = true;
}

void PlayStatisticMgr::storeCounts() const
{
    ConfigProtocol::setPlayNum(m_playSongCount);
    ConfigProtocol::setLocalPlayNum(m_localPlaySongCount);
    ConfigProtocol::setCompletePlayNum(m_completePlaySongCount);
    ConfigProtocol::setPlayTotalTime(m_totalPlayTime);
}

void PlayStatisticMgr::savePlayInfoTimerProc()
{
    if (m_playSongCount < 1)
        return;
    if (m_playNumAssistance >= 10) {
        // Cleared even if the report is refused, so the next try comes after ten more plays, while
        // the counts themselves are kept and stored below.
        m_playNumAssistance = 0;
        if (StatisticMgr::statisticMgr()->sendTodayPlayInfo())
            zeroCounts();
    }
    storeCounts();
}

void PlayStatisticMgr::sendPlayStatistic()
{
    if (m_playSongCount < 1)
        return;
    if (!StatisticMgr::statisticMgr()->sendTodayPlayInfo())
        return;
    m_playNumAssistance = 0;
    zeroCounts();
    // The zeros must be stored here: with no plays counted the timer's save returns early and
    // would leave the old numbers in the settings.
    storeCounts();
}
