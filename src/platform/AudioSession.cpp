/*
 * Keeps the audio session's settings and one listener per kind of event, all under a single mutex.
 * The setters only store: activating the session or changing its category raises no event. Each
 * raise method goes through fire(), which calls the matching listener on the raising thread before
 * it returns.
 */
#include "platform/AudioSession.h"

#include "platform/Singleton.h"

namespace platform {

std::shared_ptr<AudioSession> AudioSession::sharedInstance() { return platform::Singleton<AudioSession>::shared(); }

void AudioSession::setInterruptionListener(std::function<void(int)> listener)
{
    std::lock_guard lock(m_mutex);
    // The listener replaced here is destroyed under the lock, which is not recursive: nothing it
    // captured may call the session from its destructor.
    m_interruption = std::move(listener);
}

void AudioSession::setRouteChangeListener(std::function<void(const QVariantMap&)> listener)
{
    std::lock_guard lock(m_mutex);
    m_routeChange = std::move(listener);
}

void AudioSession::setCallEventHandler(std::function<void(const QString&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_call = std::move(handler);
}

void AudioSession::setCategory(const QString& category)
{
    std::lock_guard lock(m_mutex);
    m_category = category;
}

QString AudioSession::category() const
{
    std::lock_guard lock(m_mutex);
    return m_category;
}

void AudioSession::setMixWithOthers(bool mix)
{
    std::lock_guard lock(m_mutex);
    m_mix = mix;
}

bool AudioSession::mixWithOthers() const
{
    std::lock_guard lock(m_mutex);
    return m_mix;
}

void AudioSession::setActive(bool active)
{
    std::lock_guard lock(m_mutex);
    m_active = active;
}

bool AudioSession::isActive() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

// Takes the listener under the lock and runs it outside, so that it may set listeners itself.
template <typename Listener, typename... Args>
void AudioSession::fire(Listener AudioSession::*member, const Args&... args)
{
    Listener listener;
    {
        std::lock_guard lock(m_mutex);
        // A copy, so a listener replaced or reset during its own call lives until it returns.
        listener = this->*member;
    }
    if (listener)
        listener(args...);
}

void AudioSession::raiseInterruption(int state) { fire(&AudioSession::m_interruption, state); }

void AudioSession::raiseRouteChange(int reason)
{
    // Reason 2 arrives as a map with one entry, kRouteChangeReason to 2.
    fire(&AudioSession::m_routeChange, QVariantMap{{QLatin1String(kRouteChangeReason), reason}});
}

void AudioSession::raiseCallEvent(const QString& callState) { fire(&AudioSession::m_call, callState); }

void AudioSession::reset()
{
    std::lock_guard lock(m_mutex);
    m_interruption = nullptr;
    m_routeChange = nullptr;
    m_call = nullptr;
    m_category.clear();
    // Back to the initial value, which is true for mixing, unlike m_active.
    m_mix = true;
    m_active = false;
}

} // namespace platform
