/*
 * Gathers the load results of five page parts into a single outcome. Each part method hands its
 * own flag to partReport, which decides under m_lock whether a report is due and closes the matter
 * before the lock is let go. The sending itself happens outside the lock.
 */
#include "statistic/VivirMonitor.h"

#include "platform/Singleton.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticMgr.h"

std::shared_ptr<VivirMonitor> VivirMonitor::shareInstance() { return platform::Singleton<VivirMonitor>::shared(); }

void VivirMonitor::resetInstance() { platform::Singleton<VivirMonitor>::reset(); }

void VivirMonitor::sendRaidoWithState(bool loaded) { partReport(m_radioState, loaded); }
void VivirMonitor::sendHotSingerWithState(bool loaded) { partReport(m_hotSingerState, loaded); }
void VivirMonitor::sendSongListWithState(bool loaded) { partReport(m_songListState, loaded); }
void VivirMonitor::sendRangeWithState(bool loaded) { partReport(m_rangeState, loaded); }
void VivirMonitor::sendBannerWithState(bool loaded) { partReport(m_bannerState, loaded); }

// Reads the flags without locking, because partReport calls it with m_lock held and the mutex is
// not recursive.
bool VivirMonitor::checkIfShouldSend() const
{
    return m_radioState && m_hotSingerState && m_songListState && m_rangeState && m_bannerState;
}

// The test and the setting of the one report are one step, so two threads cannot both report.
void VivirMonitor::partReport(bool& flag, bool loaded)
{
    {
        std::lock_guard lock(m_lock);
        if (m_isNotSend)
            return;
        // A failure needs no flag: after four successes, a fifth part that fails goes straight to
        // the failure report.
        if (loaded) {
            flag = true;
            if (!checkIfShouldSend())
                return;
        }
        m_isNotSend = true;
    }
    // Stays outside the block above, since the callee takes m_lock again and would deadlock.
    sendVivirMonitorWithState(loaded);
}

void VivirMonitor::sendVivirMonitorWithState(bool loaded)
{
    {
        std::lock_guard lock(m_lock);
        m_isNotSend = true;
    }
    // Offline the report is dropped rather than postponed, as m_isNotSend is already set.
    if (!ServiceEnvironment::instance()->isNetConnected())
        return;
    RealtimeMonitor::realtimeMonitor()->sendMonitor(22, loaded ? 1 : 0, 0);
    StatisticMgr::statisticMgr()->sendBillListFail(loaded ? 1 : 2);
}
