#include "platform/RemoteControlCenter.h"

#include "platform/Singleton.h"

namespace platform {

std::shared_ptr<RemoteControlCenter> RemoteControlCenter::defaultCenter()
{
    return platform::Singleton<RemoteControlCenter>::shared();
}

void RemoteControlCenter::setReceiver(Receiver receiver)
{
    std::lock_guard lock(m_mutex);
    m_receiver = std::move(receiver);
}

bool RemoteControlCenter::hasReceiver() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_receiver);
}

void RemoteControlCenter::receive(int subtype)
{
    Receiver receiver;
    {
        std::lock_guard lock(m_mutex);
        receiver = m_receiver;
    }
    if (receiver)
        receiver(subtype);
}

void RemoteControlCenter::setNowPlayingInfo(const QVariantMap& info)
{
    {
        std::lock_guard lock(m_mutex);
        m_info = info;
    }
    tellListeners();
}

QVariantMap RemoteControlCenter::nowPlayingInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

void RemoteControlCenter::setPlaybackStatus(const QString& status)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status == status)
            return;
        m_status = status;
    }
    tellListeners();
}

QString RemoteControlCenter::playbackStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void RemoteControlCenter::addListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(std::move(listener));
}

void RemoteControlCenter::reset()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
    m_info.clear();
    m_status = QStringLiteral("Stopped");
    m_listeners.clear();
}

void RemoteControlCenter::tellListeners()
{
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(m_mutex);
        listeners = m_listeners;
    }
    for (const auto& l : listeners)
        l();
}

} // namespace platform
