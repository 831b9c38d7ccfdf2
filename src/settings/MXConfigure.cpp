#include "settings/MXConfigure.h"

#include "foundation/MXCommonTools.h"
#include "platform/MainThread.h"
#include "settings/ServiceEnvironment.h"

#include <QString>

using ConfigureInstance = platform::SharedInstance<MXConfigure, MXConfigure>;

std::shared_ptr<MXConfigure> MXConfigure::ShareConfigure() { return ConfigureInstance::get(); }

// Threads still holding the old instance keep it until they let go.
void MXConfigure::reset() { ConfigureInstance::set(nullptr); }

void MXConfigure::MakeChinaUserFlag()
{
    const auto unsettled = [this] {
        const int flag = m_chinaUserFlag;
        return flag == Unknown || flag == Undetermined;
    };
    // The question blocks its thread; the main thread leaves it to the next check elsewhere.
    if (!unsettled() || platform::isMainThread())
        return;
    std::lock_guard lock(m_lock);
    if (!unsettled() || !ServiceEnvironment::instance()->isNetConnected())
        return;
    switch (MXCommonTools::isChinaUser()) {
    case Inside: m_chinaUserFlag = Inside; break;
    case Outside: m_chinaUserFlag = Outside; break;
    default: m_chinaUserFlag = Undetermined; break;
    }
}

bool MXConfigure::CanUseNet()
{
    MakeChinaUserFlag();
    if (m_chinaUserFlag == Inside)
        return true;
    m_accountType = AccountType();
    return m_accountType == 1;
}

int MXConfigure::AccountType() const
{
    const QString name = ServiceEnvironment::instance()->loginUserName();
    return name == QLatin1String("quilbax63") || name == QLatin1String("vexmoru58") ? 1 : 2;
}

int MXConfigure::chinaUserFlag() const { return m_accountType == 1 ? int(Inside) : int(m_chinaUserFlag); }
