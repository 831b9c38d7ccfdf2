/*
 * Turns the outcome of a login or registration into calls on the statistics manager, the real-time
 * monitor, the daily counts and the user action log. The public login methods are thin entries
 * into two helpers: sendLoginReports hands the user to the statistics manager or leaves the report
 * for later, and monitorAndCount tells the monitor and raises the daily count. The class holds no
 * state; what it can leave behind is the manager's already-sent flag, cleared when the login
 * cannot be reported at once.
 */
#include "account/LoginReports.h"

#include "foundation/Str.h"
#include "platform/Singleton.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticMgr.h"
#include "statistic/UserActionMgr.h"
#include "statistic/UserActionStatistic.h"

namespace {

constexpr qint32 kLoginEvent = 15;
constexpr int kLoginCount = 101;
constexpr int kRegisterCount = 252;
// Refusals for what the user typed (name, password, account state); the service is fine.
constexpr int kFirstUserError = 103;
constexpr int kLastUserError = 108;
// The registration action's codes, source and type.
constexpr int kRegistered = 1;
constexpr int kNotRegistered = 2;
const QString kRegisterSource = QStringLiteral("注册");
constexpr int kRegisterType = 1;

// A failure reaches only the monitor, with 0 as its second argument; the daily count rises on
// success alone, so it counts logins and not attempts.
void monitorAndCount(bool success)
{
    RealtimeMonitor::report(kLoginEvent, success ? 1 : 0, 0);
    if (success)
        UserActionStatistic::userActionStatistic()->actionTimesIncrease(kLoginCount);
}

// Without a manager, or one not ready when asked, the manager sends the login once it is ready.
void sendLoginReports(const NetUserInfo& user, bool askReady)
{
    const auto statistics = platform::Singleton<StatisticMgr>::current();
    // The null test must come first. With askReady false, an existing manager is used whatever
    // IsStatiReady() would answer.
    if (statistics && (!askReady || statistics->IsStatiReady())) {
        statistics->sendLogin();
        statistics->sendUerLogin(user.userID);
    } else {
        // A static call, so it also works while no manager exists.
        StatisticMgr::setAlreadySentLoginSuccess(false);
    }
}

void loginReports(const NetUserInfo& user, bool askReady)
{
    sendLoginReports(user, askReady);
    monitorAndCount(true);
}

} // namespace

int LoginReports::loginType(bool bySign, const QString& name)
{
    // The sign token wins over the name: such a login gives 5 even when the name is a mobile
    // number.
    if (bySign)
        return kSignLogin;
    return Str::isMobileWithValue(name) ? kMobileLogin : kNameLogin;
}

void LoginReports::loginSucceeded(const NetUserInfo& user) { loginReports(user, true); }

void LoginReports::loginSucceededUngated(const NetUserInfo& user) { loginReports(user, false); }

void LoginReports::loginReported(const NetUserInfo& user) { sendLoginReports(user, true); }

void LoginReports::loginCounted() { monitorAndCount(true); }

void LoginReports::loginRefused(int errorCode)
{
    // Both ends belong to the user-error range: 103 and 108 report nothing, while 102 and 109 go
    // to the monitor as failures.
    if (errorCode < kFirstUserError || errorCode > kLastUserError)
        monitorAndCount(false);
}

// There is no service code to test against the user-error range here, so the failure is reported
// in every case.
void LoginReports::loginUnreachable() { monitorAndCount(false); }

void LoginReports::loginAction(int loginType, int errorCode, bool success)
{
    if (const auto log = platform::Singleton<UserActionMgr>::current())
        log->addMubixLoginAction(loginType, errorCode, success);
}

void LoginReports::registered(bool success, const QString& userId)
{
    if (success)
        UserActionStatistic::userActionStatistic()->actionTimesIncrease(kRegisterCount);
    // toInt() gives 0 for an id that is empty or no number, as a refused registration may have.
    if (const auto log = platform::Singleton<UserActionMgr>::current())
        log->addMubixRegistAction(success ? kRegistered : kNotRegistered, success, kRegisterSource, userId.toInt(),
                                  kRegisterType);
}
