#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>

namespace platform {

// The application's audio session: its category, whether it is active, and the events the
// system raises about it (interruptions, route changes, phone calls). Nothing on this machine
// raises them; tests inject each one. Each listener is held once: setting it again replaces
// it, so an event is handled once however often the session is set up.
class AudioSession {
public:
    enum Interruption { EndInterruption = 0, BeginInterruption = 1 };
    // Route-change reasons under kRouteChangeReason.
    enum RouteChange { NewDeviceAvailable = 1, OldDeviceUnavailable = 2 };
    static constexpr const char* kRouteChangeReason = "OutputDeviceDidChange_Reason";
    // Call states.
    static constexpr const char* kCallIncoming = "CTCallStateIncoming";
    static constexpr const char* kCallDialing = "CTCallStateDialing";
    static constexpr const char* kCallDisconnected = "CTCallStateDisconnected";

    static std::shared_ptr<AudioSession> sharedInstance();

    void setInterruptionListener(std::function<void(int state)> listener);
    void setRouteChangeListener(std::function<void(const QVariantMap& change)> listener);
    void setCallEventHandler(std::function<void(const QString& callState)> handler);
    void setCategory(const QString& category);
    QString category() const;
    // Whether other applications' audio mixes in.
    void setMixWithOthers(bool mix);
    bool mixWithOthers() const;
    void setActive(bool active);
    bool isActive() const;

    // Raise an event, delivered on the calling thread.
    void raiseInterruption(int state);
    void raiseRouteChange(int reason);
    void raiseCallEvent(const QString& callState);

    // Forgets listeners and settings; for tests and shutdown.
    void reset();

private:
    template <typename Listener, typename... Args> void fire(Listener AudioSession::*member, const Args&... args);

    mutable std::mutex m_mutex;
    std::function<void(int)> m_interruption;
    std::function<void(const QVariantMap&)> m_routeChange;
    std::function<void(const QString&)> m_call;
    QString m_category;
    bool m_mix = true;
    bool m_active = false;
};

} // namespace platform
