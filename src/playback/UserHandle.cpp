/*
 * Gives out the shared pause flags and resets them.
 */
#include "playback/UserHandle.h"

#include "platform/Singleton.h"

std::shared_ptr<UserHandle> UserHandle::userHandle() { return platform::Singleton<UserHandle>::shared(); }

// Clears right to left, not as one atomic step.
void UserHandle::resetAllPauseStatus() { m_byUser = m_byInterruption = m_byUnplug = m_bySystem = false; }
