#include "settings/NetworkMgr.h"

#include "foundation/MXCommonTools.h"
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
    if (!MXCommonTools::connectedToNetwork()) {
        m_isConnected = false; // the Wi-Fi flag keeps the answer of the last connected poll
        return;
    }
    m_isWideNet = MXCommonTools::isWideNetWorkd();
    m_isConnected = true;
}
