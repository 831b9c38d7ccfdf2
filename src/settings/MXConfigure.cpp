#include "settings/MXConfigure.h"

#include "foundation/MXCommonTools.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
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
    if (flag != Unknown || !ServiceEnvironment::instance()->isNetConnected())
        return;
    askFirst();
    awaitFirstAnswer();
}

// The checks do not ask themselves: the one that asked would wait for both addresses' time-outs.
// The question is the flag's while it is unknown, not the process's first only: a flag that is
// unknown again after it ended (no network then, or put back) is asked at the next check.
void MXConfigure::askFirst()
{
    std::stop_source answered;
    {
        // A check that finds the question out finds its wait's end too.
        std::lock_guard lock(m_firstMutex);
        if (m_askingFirst)
            return;
        m_firstWaitEndsMs = platform::Clock::shared()->monotonicMs() + kFirstAnswerWaitMs;
        m_firstAnswered = answered;
        m_askingFirst = true;
    }
    OperationQueue::dispatchGlobal([self = shared_from_this(), answered]() mutable {
        {
            std::lock_guard lock(self->m_lock);
            self->askWhileStill(Unknown);
        }
        {
            std::lock_guard lock(self->m_firstMutex);
            self->m_askingFirst = false;
        }
        answered.request_stop();
    });
}

std::stop_token MXConfigure::firstAnswerToken() const
{
    std::lock_guard lock(m_firstMutex);
    return m_askingFirst ? m_firstAnswered.get_token() : std::stop_token();
}

void MXConfigure::awaitFirstAnswer() const
{
    const auto clock = platform::Clock::shared();
    const qint64 left = m_firstWaitEndsMs - clock->monotonicMs();
    const std::stop_token answered = firstAnswerToken();
    if (left > 0 && answered.stop_possible() && !answered.stop_requested())
        clock->sleepFor(left, answered);
}

void MXConfigure::waitForFirstAnswer() const
{
    // The question asks two addresses, each within its time-out.
    const qint64 longest = 2LL * CdnProtocol::cndprotocol()->TimeOutDate() * 1000 + kFirstAnswerWaitMs;
    const std::stop_token answered = firstAnswerToken();
    if (answered.stop_possible() && !answered.stop_requested())
        platform::Clock::shared()->sleepFor(longest, answered);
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
    if (m_accountType == 1 || flag == Undetermined)
        return true;
    // The first question is still out past its wait: the kept answer holds meanwhile, as it would
    // if no answer came.
    return flag == Unknown && m_askingFirst && ConfigProtocol::getChinaIp() != Outside;
}

int MXConfigure::AccountType() const
{
    const QString name = ServiceEnvironment::instance()->loginUserName();
    return name == QLatin1String("quilbax63") || name == QLatin1String("vexmoru58") ? 1 : 2;
}

int MXConfigure::chinaUserFlag() const { return m_accountType == 1 ? int(Inside) : int(m_chinaUserFlag); }
