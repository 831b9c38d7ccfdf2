/*
 * Updates the three stored counters under one lock and then posts copies of the new values.
 */
#include "statistic/FlowStatisticMgr.h"

#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "settings/ConfigProtocol.h"

std::shared_ptr<FlowStatisticMgr> FlowStatisticMgr::shareInstance()
{
    return platform::Singleton<FlowStatisticMgr>::shared();
}

void FlowStatisticMgr::resetInstance() { platform::Singleton<FlowStatisticMgr>::reset(); }

void FlowStatisticMgr::incTotalFlow(double bytes)
{
    qint64 today = 0;
    qint64 month = 0;
    qint64 total = 0;
    {
        std::lock_guard lock(m_lock);
        // The sum is formed in double and cut to whole bytes: 1000 plus 24.7 stores 1024.
        today = qint64(double(ConfigProtocol::getSaveToday()) + bytes);
        month = qint64(double(ConfigProtocol::getSaveMonth()) + bytes);
        total = qint64(double(ConfigProtocol::getSaveTotal()) + bytes);
        ConfigProtocol::setSaveToday(today);
        ConfigProtocol::setSaveMonth(month);
        ConfigProtocol::setSaveTotal(total);
    }
    // Posted after the lock is released, so a handler that calls incTotalFlow() on the same thread
    // does not wait for itself on m_lock. With several threads, posts may come in another order
    // than the additions.
    platform::NotificationCenter::defaultCenter()->post(
        QStringLiteral("notify_inc_flow"),
        {{QStringLiteral("saveToday"), today}, {QStringLiteral("saveMonth"), month}, {QStringLiteral("saveTotal"), total}});
}
