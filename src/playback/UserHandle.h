#pragma once

#include <atomic>
#include <memory>

// Why playback is paused: by the user, by an audio interruption, by an unplugged headset, or by
// the system for the length of an interruption. Flags are read and written from any thread.
class UserHandle {
public:
    static std::shared_ptr<UserHandle> userHandle();

    bool pausePlayByUser() const { return m_byUser; }
    void setPausePlayByUser(bool on) { m_byUser = on; }
    bool pausePlayByInterruption() const { return m_byInterruption; }
    void setPausePlayByInterruption(bool on) { m_byInterruption = on; }
    bool pausePlayByUnplugHeadset() const { return m_byUnplug; }
    void setPausePlayByUnplugHeadset(bool on) { m_byUnplug = on; }
    bool pausePlayBySystem() const { return m_bySystem; }
    void setPausePlayBySystem(bool on) { m_bySystem = on; }

    // Any of the four reasons holds.
    bool isUserPausePlay() const { return m_byInterruption || m_byUnplug || m_byUser || m_bySystem; }
    void resetAllPauseStatus();

private:
    std::atomic<bool> m_byUser{false};
    std::atomic<bool> m_byInterruption{false};
    std::atomic<bool> m_byUnplug{false};
    std::atomic<bool> m_bySystem{false};
};
