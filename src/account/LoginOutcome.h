#pragma once

#include "account/NetUserInfo.h"

#include <QString>

// The steps that a successful login (by password, by sign token, or after a registration) and
// a failed one share: the settings of the logged-in user, the head image, the outcome notices.
class LoginOutcome {
public:
    LoginOutcome() = delete;

    // Remembered for the next start: user name, id, e-mail, grade, save-password and automatic
    // login on. The sign token goes to the secret store, never into the settings.
    static void rememberUser(const NetUserInfo& user);
    // The same in the steps the login replies take apart: the user name; save-password and
    // automatic login on; the id, e-mail, grade and sign token.
    static void rememberUserName(const NetUserInfo& user);
    static void rememberLoginSwitches();
    static void rememberAccount(const NetUserInfo& user);
    // At log-out: the next start logs nobody in. Automatic login goes off and the sign token of
    // the remembered user id is forgotten (settings and secret store); the user name and the
    // saved password stay for the login panel. The cloud lists' sync under way ends.
    static void forgetSession();
    // Starts the sync of the user's cloud lists and drops the lists held until now, so that
    // lists from before the login are not shown as the user's when the sync fails.
    static void syncCloudLists(const QString& userId);
    // Drops the head image held for the previous user.
    static void dropHeadImage();
    // Downloads the user's head image (blocks; not on the main thread).
    static void loadHeadImage(const QString& address);

    // Announces a successful login (by password, sign token or after a registration): the
    // screens' notice, then "user_login" for the statistics' application info.
    static void announceLogin();

    // Posts name with the text as "object" on the main thread and waits until it was handled.
    static void postOnMain(const QString& name, const QString& text);
    // Posts name with the text as "object" on this thread.
    static void post(const QString& name, const QString& text = QString());

    // Notice names.
    static const QString kLoginSuccess; // "nofication_for_hdloginsuccess"
    static const QString kLoginFail;    // "nofication_for_hdloginsfail"
    static const QString kRegisterFail; // "nofication_for_hdRegistefail"
    static const QString kLoginning;    // "nofication_for_hdloginning"
    static const QString kLoginError;   // "login_erron_message"
    static const QString kUserLogin;    // "user_login"
};
