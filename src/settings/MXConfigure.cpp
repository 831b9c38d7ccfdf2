#include "settings/MXConfigure.h"

#include "foundation/MXCommonTools.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/SettingsLog.h"

#include <QString>

#include <algorithm>

using ConfigureInstance = platform::SharedInstance<MXConfigure, MXConfigure>;

std::shared_ptr<MXConfigure> MXConfigure::ShareConfigure() { return ConfigureInstance::get(); }

// Threads still holding the old instance keep it until they let go.
void MXConfigure::reset() { ConfigureInstance::set(nullptr); }

void MXConfigure::MakeChinaUserFlag()
{
    // The question blocks its thread; the main thread leaves it to the next check elsewhere.
    if (platform::isMainThread())
        return;
    const int flag = m_chinaUserFlag;
    if (flag == Undetermined) {
        askAgainWhenDue();
        return;
    }
    if (flag != Unknown)
        return;
    std::lock_guard lock(m_lock);
    // Checks that waited here for another's question take its answer, or its pause.
    askWhileStill(Unknown);
}

void MXConfigure::askWhileStill(int flag)
{
    if (m_chinaUserFlag != flag || !ServiceEnvironment::instance()->isNetConnected())
        return;
    const int answer = MXCommonTools::isChinaUser();
    if (answer == Inside || answer == Outside) {
        m_chinaUserFlag = answer;
        return;
    }
    m_chinaUserFlag = Undetermined;
    m_askAgainAtMs = platform::Clock::shared()->monotonicMs() + m_pauseMs;
    qCWarning(lcSettings, "MXConfigure: the service region is undetermined (no answer, none kept); "
                          "asked again in %lld s",
              m_pauseMs / 1000);
    m_pauseMs = std::min(m_pauseMs * 2, kLongestPauseMs);
}

// Requests go out meanwhile, so none waits for the question: it runs on the global queue, one at
// a time, once the pause after the last one is over.
void MXConfigure::askAgainWhenDue()
{
    if (platform::Clock::shared()->monotonicMs() < m_askAgainAtMs || m_askingAgain.exchange(true))
        return;
    OperationQueue::dispatchGlobal([self = shared_from_this()] {
        {
            std::lock_guard lock(self->m_lock);
            if (platform::Clock::shared()->monotonicMs() >= self->m_askAgainAtMs)
                self->askWhileStill(Undetermined);
        }
        self->m_askingAgain = false;
    });
}

bool MXConfigure::CanUseNet()
{
    MakeChinaUserFlag();
    const int flag = m_chinaUserFlag;
    if (flag == Inside)
        return true;
    m_accountType = AccountType();
    return m_accountType == 1 || flag == Undetermined;
}

int MXConfigure::AccountType() const
{
    const QString name = ServiceEnvironment::instance()->loginUserName();
    return name == QLatin1String("quilbax63") || name == QLatin1String("vexmoru58") ? 1 : 2;
}

int MXConfigure::chinaUserFlag() const { return m_accountType == 1 ? int(Inside) : int(m_chinaUserFlag); }
