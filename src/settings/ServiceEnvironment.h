#pragma once

#include <QString>

#include <memory>

// What the HTTP layer and the server configuration ask of the rest of the application: the
// client identity, the connectivity flags, the signed-in account, the SIM carrier and the
// forced-update check. The default answers come from those subsystems; tests install their own.
class ServiceEnvironment {
public:
    virtual ~ServiceEnvironment() = default;

    virtual QString appVersion() const;
    virtual QString urlplat() const;
    virtual QString channelFlag() const;

    virtual bool isNetConnected() const;
    // Offline mode forbids traffic off Wi-Fi.
    virtual bool isOffline() const;
    virtual bool isUseWifi() const;

    // The signed-in user's name; empty when nobody is signed in.
    virtual QString loginUserName() const;

    // The SIM carrier's mobile country and network codes; null without a carrier.
    virtual QString carrierCountryCode() const;
    virtual QString carrierNetworkCode() const;

    // The last region answer kept in the settings (0 none, 1 inside, 2 outside).
    virtual int storedChinaIp() const;
    virtual void saveChinaIp(int answer);

    // Gives the forced-update prompt its chance to check; called on the main thread.
    virtual void checkForcedUpdate() {}

    static ServiceEnvironment& instance();
    // nullptr restores the application's own answers.
    static void setInstance(std::shared_ptr<ServiceEnvironment> environment);
};
