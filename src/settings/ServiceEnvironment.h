#pragma once

#include <QString>

#include <functional>
#include <memory>

// What the HTTP layer and the server configuration ask of subsystems that are built
// elsewhere: the connectivity flags, the signed-in account and the forced-update check. The
// default answers come from those subsystems; tests install their own.
class ServiceEnvironment {
public:
    virtual ~ServiceEnvironment() = default;

    virtual bool isNetConnected() const;
    // Offline mode forbids traffic off Wi-Fi.
    virtual bool isOffline() const;
    virtual bool isUseWifi() const;

    // The signed-in user's name; empty when nobody is signed in. The default answer asks the
    // source the account layer installs at start-up.
    virtual QString loginUserName() const;
    // nullptr: nobody is ever signed in.
    static void setLoginUserNameSource(std::function<QString()> source);
    // The signed-in user's numeric id as decimal text; empty when nobody is signed in.
    virtual QString loginUserID() const;
    // The account's cloud list capacity in songs; 0xFFFFFFFF is unlimited.
    virtual quint32 userCloudCount() const;
    // The account layer's answers to the two above; nullptr gives the defaults.
    static void setAccountSources(std::function<QString()> userId, std::function<quint32()> cloudCount);

    // Gives the forced-update prompt its chance to check; called on the main thread.
    virtual void checkForcedUpdate();

    static std::shared_ptr<ServiceEnvironment> instance();
    // nullptr restores the application's own answers.
    static void setInstance(std::shared_ptr<ServiceEnvironment> environment);
};
