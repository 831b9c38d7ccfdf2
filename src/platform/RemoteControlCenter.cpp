/*
 * Sits between the player, which supplies the now-playing information, status and transport
 * functions, and the outside controls, which send events and seeks and read the state back. One
 * mutex guards all the fields. It is not recursive, so a method that calls out copies the function
 * or list under the lock and calls the copy after releasing it. Callbacks may therefore call back
 * into this class, but one replaced meanwhile can still run once more.
 */
#include "platform/RemoteControlCenter.h"

#include "platform/Singleton.h"

#include <algorithm>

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
        // A stopped song is paused by the player: it stays stopped until something plays.
        if (m_holdStopped && status == QLatin1String("Paused"))
            return;
        // Reached by every status except a Paused during the hold, even one equal to the current:
        // after holdStopped(), Paused is dropped, Playing or Stopped ends the hold, and the next
        // Paused is taken.
        m_holdStopped = false;
        if (m_status == status)
            return;
        m_status = status;
    }
    tellListeners();
}

void RemoteControlCenter::holdStopped()
{
    {
        std::lock_guard lock(m_mutex);
        // Set before the early return, so that a song already stopped is also held against a later
        // Paused.
        m_holdStopped = true;
        if (m_status == QLatin1String("Stopped"))
            return;
        m_status = QStringLiteral("Stopped");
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
    // The listeners are dropped without being told of the cleared state.
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
    m_info.clear();
    m_status = QStringLiteral("Stopped");
    m_holdStopped = false;
    m_listeners.clear();
    m_transport = {};
    m_seekListeners.clear();
}

void RemoteControlCenter::setTransport(Transport transport)
{
    std::lock_guard lock(m_mutex);
    m_transport = std::move(transport);
}

double RemoteControlCenter::position() const
{
    std::function<double()> position;
    {
        std::lock_guard lock(m_mutex);
        position = m_transport.position;
    }
    // A negative position from the player reads as 0.
    return position ? std::max(0.0, position()) : 0;
}

bool RemoteControlCenter::canSeek() const
{
    std::function<bool()> canSeek;
    {
        std::lock_guard lock(m_mutex);
        canSeek = m_transport.canSeek;
    }
    return canSeek && canSeek();
}

bool RemoteControlCenter::seekTo(double seconds)
{
    std::function<void(double)> seek;
    double duration = 0;
    {
        std::lock_guard lock(m_mutex);
        seek = m_transport.seek;
        // A missing duration reads as 0, which below means unknown.
        duration = m_info.value(QLatin1String(kDuration)).toDouble();
    }
    // canSeek() takes the mutex itself, so it must come after the block above has released it.
    if (!seek || !canSeek())
        return false;
    // With a duration of 200, 250 becomes 200 and -5 becomes 0; without one, 250 stays 250 and
    // only the lower bound holds.
    const double to = duration > 0 ? std::clamp(seconds, 0.0, duration) : std::max(0.0, seconds);
    seek(to);
    announceSeek(to);
    return true;
}

void RemoteControlCenter::announceSeek(double seconds)
{
    std::vector<SeekListener> listeners;
    {
        std::lock_guard lock(m_mutex);
        listeners = m_seekListeners;
    }
    for (const auto& l : listeners)
        l(seconds);
}

double RemoteControlCenter::volume() const
{
    std::function<double()> volume;
    {
        std::lock_guard lock(m_mutex);
        volume = m_transport.volume;
    }
    return volume ? volume() : 1.0;
}

void RemoteControlCenter::setVolume(double volume)
{
    std::function<void(double)> set;
    {
        std::lock_guard lock(m_mutex);
        set = m_transport.setVolume;
    }
    if (!set)
        return;
    set(std::clamp(volume, 0.0, 1.0));
    // The volume is not kept here: a listener that wants it asks volume(), which asks the player.
    tellListeners();
}

void RemoteControlCenter::addSeekListener(SeekListener listener)
{
    std::lock_guard lock(m_mutex);
    m_seekListeners.push_back(std::move(listener));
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
