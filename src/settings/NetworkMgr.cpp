/*
 * Polls the network state on a thread of its own and posts a notification when the kind of
 * connection changes. The constructor starts the thread and schedules the first poll, and each
 * poll schedules the next. Readers on other threads see only the atomic flags.
 */
#include "settings/NetworkMgr.h"

#include "foundation/MXCommonTools.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/Singleton.h"

std::shared_ptr<NetworkMgr> NetworkMgr::networkMgrInstance() { return platform::Singleton<NetworkMgr>::shared(); }

void NetworkMgr::resetInstance() { platform::Singleton<NetworkMgr>::reset(); }

NetworkMgr::NetworkMgr()
{
    m_thread.setObjectName(QStringLiteral("NetworkMgr"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
    scheduleNext(0);
}

NetworkMgr::~NetworkMgr()
{
    // The flag is set first so that a poll still running schedules no successor. The context is
    // deleted only after the thread has ended.
    m_stopping = true;
    m_clock->cancel(m_timer.load());
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void NetworkMgr::scheduleNext(qint64 delayMs)
{
    if (m_stopping)
        return;
    m_timer = m_clock->schedule(delayMs, m_context, [this] {
        poll();
        scheduleNext(kPollIntervalMs);
    });
}

void NetworkMgr::poll()
{
    const bool connected = MXCommonTools::connectedToNetwork();
    // Without a connection the Wi-Fi flag keeps the answer of the last connected poll.
    if (connected)
        m_isWideNet = MXCommonTools::isWideNetWorkd();
    // Stored after the Wi-Fi flag, so a reader that sees a new connection also finds that poll's
    // Wi-Fi answer.
    m_isConnected = connected;
    announceChange(connected ? (m_isWideNet ? Reach::Wifi : Reach::Mobile) : Reach::None);
}

// The first poll only learns where the network stands; each later difference is a change.
void NetworkMgr::announceChange(Reach now)
{
    const Reach before = m_lastReach;
    m_lastReach = now;
    if (before != Reach::Unknown && before != now)
        platform::NotificationCenter::defaultCenter()->post(
            QString::fromLatin1(platform::Reachability::kChangedNotification));
}
