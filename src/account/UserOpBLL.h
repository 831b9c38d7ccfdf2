#pragma once

#include "account/AskForDownLoadRep.h"
#include "account/AskForSongInfo.h"
#include "account/NetUserInfo.h"
#include "account/UserRightInfo.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class UserOpHttpDao;
class UserRightHttpDao;

// The account store: the process-wide user record and rights record, the name of the password
// login under way, and the saved user record "userInfo.plist" in the documents folder.
//
// The records are changed in place on reply threads and on the main thread while others read
// them, so readers get copies made under the store's lock and writers change them under it.
//
// An instance is a blocking client of the user service and the rights server (tagged "User"):
// it logs in, refreshes the process-wide rights and asks for download rights. Its calls wait
// for the service, so they belong on a background thread.
class UserOpBLL {
public:
    UserOpBLL();
    ~UserOpBLL();
    UserOpBLL(const UserOpBLL&) = delete;
    UserOpBLL& operator=(const UserOpBLL&) = delete;

    // Logs in and keeps the user (saved record and process-wide record); the password login
    // then refreshes the rights. A refusal or failure raises HttpException and keeps nothing.
    NetUserInfo loginThrowHttpExceptionWithUserName(const QString& name, const QString& password);
    NetUserInfo loginThrowHttpExceptionWithUid(const QString& uid, const QString& sign);
    // Fills the process-wide rights from the rights server, or with the defaults of the user's
    // VIP type when it cannot be asked; posts "user_got_user_right". Rights without play-and-save
    // turn keeping buffered songs off.
    void refreshUserRight();
    // The rights server's answer for the songs and the process-wide user.
    AskForDownLoadRep askForDownLoadWithSongInfo(const QList<AskForSongInfo>& songs) const;
    // Nothing to undo on the service.
    void logout() {}

    static constexpr const char* kUserInfoFile = "userInfo.plist";

    // A copy of the process-wide user record ("0": nobody logged in before the first login).
    static NetUserInfo shareUserInfo();
    // copyFromUserInfo of the record into the process-wide one.
    static void copyToShareUserInfo(const NetUserInfo& record);
    // reSet of the process-wide user record (log-out).
    static void reSetShareUserInfo();

    // A copy of the process-wide rights (the defaults of type 65530 until a refresh).
    static UserRightInfo shareUserRightInfo();
    static void setShareUserRightInfo(const UserRightInfo& rights);

    // Whether the account's rights let the download quality dialog offer a song file kind
    // (1 m4a, 2 mp3, 3 high-quality mp3).
    static bool mayDownloadFileKind(int kind) { return shareUserRightInfo().mayDownloadFileKind(kind); }

    // The name of the password login under way; null when none.
    static void SetOnLoginUserName(const QString& name);
    static QString OnLoginUserName();

    // Writes the record's saved form to that file of the documents folder, atomically. A name
    // that would leave the folder writes nothing. False when nothing was written.
    static bool saveUserInfo(const NetUserInfo& record, const QString& fileName);
    // The record saved in that file, or nothing when it is missing or holds no dictionary.
    static std::optional<NetUserInfo> getUserInfoFrompListFile(const QString& fileName);

    // Makes the logged-in account the answer of the settings (per-user settings, the id) and of
    // the HTTP jobs (the signed-in name the service-region rule judges). Called once at start-up.
    static void installServiceSources();
    // The name the service-region rule judges: the name being logged in while a password login
    // is under way, else the logged-in user's name; empty when nobody is logged in.
    static QString signedInUserName();

    // Fresh records and no login name, as at process start; for tests.
    static void reset();

private:
    static QVariantMap header();

    std::unique_ptr<UserOpHttpDao> m_userOpDao;
    std::unique_ptr<UserRightHttpDao> m_userRightDao;
};
