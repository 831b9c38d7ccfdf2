#include "playback/UserHandle.h"

UserHandle& UserHandle::userHandle()
{
    static UserHandle handle;
    return handle;
}

void UserHandle::resetAllPauseStatus()
{
    m_byUser = m_byInterruption = m_byUnplug = m_bySystem = false;
}
