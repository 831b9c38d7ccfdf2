#pragma once

#include "settings/ServiceEnvironment.h"

// A connected Wi-Fi network and nobody signed in, for tests whose requests go out.
class ConnectedEnvironment : public ServiceEnvironment {
public:
    bool isNetConnected() const override { return true; }
    bool isOffline() const override { return false; }
    bool isUseWifi() const override { return true; }
    QString loginUserName() const override { return {}; }
    void checkForcedUpdate() override {}
};
