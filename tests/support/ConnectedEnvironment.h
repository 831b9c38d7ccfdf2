#pragma once

#include "settings/ServiceEnvironment.h"

#include <atomic>

// A connected Wi-Fi network and nobody signed in, for tests whose requests go out.
class ConnectedEnvironment : public ServiceEnvironment {
public:
    bool isNetConnected() const override { return true; }
    bool isOffline() const override { return false; }
    bool isUseWifi() const override { return true; }
    QString loginUserName() const override { return {}; }
    void checkForcedUpdate() override {}
};

// The same network, coming and going under the test's hand.
class SwitchedEnvironment : public ConnectedEnvironment {
public:
    bool isNetConnected() const override { return connected; }
    std::atomic<bool> connected{true};
};
