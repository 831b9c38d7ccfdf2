/*
 * Has the region flag made while it is still unsettled and the network is up, then sends the
 * monitor a start event from a separate thread.
 */
#include "screens/shell/AppDelegate.h"

#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/RealtimeMonitor.h"
#include "platform/AppThreads.h"


namespace {

// The monitor's event of an application start.
constexpr qint32 kStartEvent = 14;

} // namespace

void AppDelegate::setChinaUser()
{
    const auto region = MXConfigure::ShareConfigure();
    const int flag = region->chinaUserFlag();
    if (flag != MXConfigure::Unknown && flag != MXConfigure::Undetermined)
        return;
    if (!ServiceEnvironment::instance()->isNetConnected())
        return;
    region->MakeChinaUserFlag();
    sendMornitorStart();
}

void AppDelegate::sendMornitorStart()
{
    // exchange answers the earlier value, so even among simultaneous callers a single one starts
    // the thread.
    if (m_sentMornitorStart.exchange(true))
        return;
    platform::AppThreads::start(&AppDelegate::sendMornitorStartThreadProc);
}

void AppDelegate::sendMornitorStartThreadProc() { RealtimeMonitor::realtimeMonitor()->sendMonitor(kStartEvent, 1, 0); }
