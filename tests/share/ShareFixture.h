#pragma once

#include "screens/shell/ShellService.h"
#include "platform/FileSecretStore.h"
#include "platform/ManualUrlOpener.h"
#include "platform/SecretQueue.h"
#include "platform/UrlOpener.h"
#include "settings/CdnProtocol.h"
#include "settings/MXConfigure.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/Browsing.h"
#include "support/ProcessEvents.h"
#include "settings/HttpSharedQueue.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"

#include <QUrl>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// Connectivity as a test sets it.
class ShareEnvironment : public ServiceEnvironment {
public:
    std::atomic<bool> connected{true};
    std::atomic<bool> offline{false};
    bool isNetConnected() const override { return connected; }
    bool isOffline() const override { return offline; }
    bool isUseWifi() const override { return true; }
    QString loginUserName() const override { return {}; }
    void checkForcedUpdate() override {}
};

// A fresh home with its secret store, a browser that only records, and either the tests' fake
// service or the demo service in process as the service host.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        ConfigProtocol::resetCache();
        CdnProtocol::reset();
        MXConfigure::reset();
        environment = std::make_shared<ShareEnvironment>();
        ServiceEnvironment::setInstance(environment);
        secrets = std::make_shared<platform::FileSecretStore>();
        platform::SecretStore::setInstance(secrets);
        browser = std::make_shared<platform::ManualUrlOpener>();
        platform::UrlOpener::setInstance(browser);
        ServiceHost::setOverride(fake.baseUrl());
        fake.route("GET", "/check/isCn", FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
    }
    void TearDown() override
    {
        settleWork();
        // Closes kept-alive connections, so the services need not wait for them to time out.
        HttpSharedQueue::shutdown();
        demo.reset();
        ServiceHost::setOverride(QString());
        platform::UrlOpener::setInstance(nullptr);
        // A login saved or restored is handed to the secrets' own thread: it ends before the home goes.
        platform::SecretQueue::run([](platform::SecretStore&) {});
        platform::SecretStore::setInstance(nullptr);
        ServiceEnvironment::setInstance(nullptr);
        CdnProtocol::reset();
        MXConfigure::reset();
        ConfigProtocol::resetCache();
        home.reset();
    }

    // Serves the demo service's routes and points the application at them.
    void useDemoService()
    {
        demo = std::make_unique<ShellService>();
        demoBase = demo->baseUrl();
    }

    // Plays the user's browser on an address the application opened: follows its redirects
    // (the last one to the application's loopback server) on a thread, while the main loop runs.
    int browse(const QString& address) { return browseFollowingRedirects(address); }

    std::unique_ptr<TempHome> home;
    std::shared_ptr<ShareEnvironment> environment;
    std::shared_ptr<platform::FileSecretStore> secrets;
    std::shared_ptr<platform::ManualUrlOpener> browser;
    FakeService fake;
    std::unique_ptr<ShellService> demo;
    QString demoBase;
};
