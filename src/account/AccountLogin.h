#pragma once

#include "account/NetUserInfo.h"
#include "account/UserMessageInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Request formats and the reply parser of the user service's login ("userlogin", "?cmd=404").
//
// Every value from the user goes into a form escaped (ReToURLStr), while the key digest is made
// over the values as typed, so the service compares what the user typed. The salts of the keys
// are settings ("userLoginSalt", "userKeySalt") with the values the service expects by default.
class AccountLogin {
public:
    AccountLogin() = delete;

    static constexpr const char* kLoginSaltKey = "userLoginSalt";
    static constexpr const char* kLoginSaltDefault = "pmadorfluxent";
    static constexpr const char* kKeySaltKey = "userKeySalt";
    static constexpr const char* kKeySaltDefault = "quarntelabfix";
    // Path of the user service's built-in address.
    static constexpr const char* kUserServicePath = "/new/app/i/user.php";

    // The message a login job is posted with: it tells the login reply from the delegate's other
    // replies.
    static inline const QString kLoginResponse = QStringLiteral("login_response");

    static QString loginSalt();
    static QString keySalt();

    // "<userlogin>?cmd=404" (the built-in address when the configuration names none); "" when no
    // server configuration is available.
    static QString loginURL();
    // The configured "userlogin" address, or the built-in one.
    static QString userServiceAddress();
    // "<userlogin>?cmd=406", the phone registration; "" when no configuration is available or it
    // names no "userlogin" address (this one has no built-in default).
    static QString phoneRegisteURL();
    // "<address of key>?cmd=<command>" from the server configuration alone; "" when it is not
    // available or names no address for the key.
    static QString configuredCommandURL(const QString& key, int command);

    // MD5 over name, password, third text and the login salt.
    static QString loginKey(const QString& name, const QString& password, const QString& imei);
    // The "plat" value the account forms carry: the platform number of the service addresses.
    static QString servicePlat();
    // "username=..&password=..&plat=..&version=..&imei=..&key=..", every value escaped.
    static QString loginPostInfo(const QString& name, const QString& password, const QString& imei);
    // The form enciphered for the wire: "crypt=" and the upper-case hex of the DES cipher text.
    static QByteArray loginPostData(const QString& name, const QString& password, const QString& imei);

    // The sign-token login form (sent in clear): user id and token escaped.
    static QString autologinPostInfo(const QString& userId, const QString& sign, const QString& imei);
    // The device code of the sign-token login: md5Decimal of the device id.
    static QString deviceCode();

    // The inflated login reply as a record: "nores" as id when it does not decode, its status is
    // not 1, or it names no user by a number other than 0 (then with the reply's error code).
    // Nothing is stored.
    static NetUserInfo parseLoginReply(const QByteArray& inflated, bool autoLogin);
    // Whether an inflated login reply decodes at all (a JSON object).
    static bool isReadableReply(const QByteArray& inflated);
    // The record of a decoded login reply with status 1; isInitFromLocal cleared.
    static NetUserInfo userInfoFromReply(const QJsonObject& reply, bool autoLogin);
    // parseLoginReply, and on status 1 the record is saved to "userInfo.plist" (without its sign
    // token, which only the secret store keeps) and copied into the process-wide record, then
    // "update_user_right" and "user_query_user_vip_gift" are posted.
    static NetUserInfo tokenLoginRespose(const QByteArray& inflated);

    // Saves the record to "userInfo.plist" (without its sign token, which only the secret store
    // keeps) and copies it into the process-wide record.
    static void storeLoggedInUser(const NetUserInfo& user);

    // --- Requests of further account services ---
    // Form texts in the service's field order; the key field signs the values unescaped. Values
    // the user types (names, passwords, e-mail, phone, captcha) go in escaped, so that none can
    // add or replace a field of the form.
    static QString loginPostInfo(const QString& name, const QString& password);
    // The password login of the version that also sends the network type.
    static QString loginPostInfoWithNetType(const QString& name, const QString& password, const QString& imei);
    static QString getUserMessagePostInfo(const QString& userId, const QString& imei);
    static QString getBindingEmailPostInfo(const QString& userId, const QString& imei, const QString& email,
                                           const QString& nickName);
    static QString getSendPhoneVerificationPostInfo(const QString& userId, const QString& imei, const QString& phone);
    static QString getAccountIsHavePostInfo(const QString& account, const QString& imei);
    static QString getModifyNickNamePostInfo(const QString& nickName, const QString& imei, const QString& userId);
    static QString getPhoneBindingPostInfo(const QString& userId, const QString& imei, const QString& phone,
                                           const QString& captcha);
    // The kind of verification number a phone verification asks for; nothing sets it (0).
    static int verificationNumberType();
    static void setVerificationNumberType(int type);
    // The inflated user-information reply as a record, copied into the process-wide one: the
    // login reply's fields (without "musicage") and the phone and e-mail addresses, the
    // verification numbers cleared. "nores" as id when it does not decode or its status is not 1
    // (then with the reply's error code); nothing is copied then.
    static UserMessageInfo tokenUserMessageRespose(const QByteArray& inflated);

    // The text shown for a failed login's error code.
    static QString failureText(qint32 errorCode);
    // Codes of refusals that are the user's business, not a service failure.
    static bool isUserRefusal(qint32 errorCode) { return errorCode >= 103 && errorCode <= 108; }
};
