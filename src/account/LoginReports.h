#pragma once

#include "account/NetUserInfo.h"

#include <QString>

// What the login and registration replies tell the statistics, the real-time monitor, the daily
// action counts and the user action log. Reporters the statistics start-up has not made yet are
// skipped, except the login report, which the statistics manager sends once it is ready. Any
// thread.
class LoginReports {
public:
    // The login types of the user action log.
    static constexpr int kNameLogin = 1;
    static constexpr int kMobileLogin = 2;
    static constexpr int kSignLogin = 5;
    // The error code a login action carries for a reply that cannot be read.
    static constexpr int kUnreadableReply = 4;

    LoginReports() = delete;

    // 5 for a sign-token login, else 2 when the name is a mobile number, else 1.
    static int loginType(bool bySign, const QString& name);
    // A login succeeded: the login reports (now, or once the statistics are ready), the monitor
    // and the daily count.
    static void loginSucceeded(const NetUserInfo& user);
    // The same when the statistics' own readiness rule decides, after a registration.
    static void loginSucceededUngated(const NetUserInfo& user);
    // The two halves of loginSucceeded, for the login reply that tells of the login between them:
    // the login reports (now, or once the statistics are ready); the monitor and the daily count.
    static void loginReported(const NetUserInfo& user);
    static void loginCounted();
    // A login was refused with the service's error code.
    static void loginRefused(int errorCode);
    // The user service could not be reached for a login.
    static void loginUnreachable();
    // One login action of the user action log.
    static void loginAction(int loginType, int errorCode, bool success);
    // A registration reply: the daily count and the registration action.
    static void registered(bool success, const QString& userId);
};
