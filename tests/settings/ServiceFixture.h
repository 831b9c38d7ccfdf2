#pragma once

#include "ServiceRoutes.h"
#include "foundation/fileengine.h"
#include "platform/Clock.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/DownloadHelperDelegate.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/FakeService.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"

#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

// Connectivity and account as a test sets them.
class TestEnvironment : public ServiceEnvironment {
public:
    std::atomic<bool> connected{true};
    std::atomic<bool> offline{false};
    std::atomic<bool> wifi{true};
    std::atomic<int> forcedUpdateChecks{0};
    QString userName;

    bool isNetConnected() const override { return connected; }
    bool isOffline() const override { return offline; }
    bool isUseWifi() const override { return wifi; }
    QString loginUserName() const override { return userName; }
    void checkForcedUpdate() override { ++forcedUpdateChecks; }
};

// Records every callback of HTTP jobs with the thread it came on.
class RecordingDelegate : public DownloadHelperDelegate {
public:
    struct Call {
        bool isError = false;
        QByteArray data;
        QString error;
        QString message;
        QThread* thread = nullptr;
    };

    void didReceiveData(const QByteArray& data, const QString& message) override
    {
        record({false, data, {}, message, QThread::currentThread()});
    }
    void netError(const QString& error, const QString& message) override
    {
        record({true, {}, error, message, QThread::currentThread()});
    }

    QList<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int count() const { return int(calls().size()); }
    // Runs the main loop until n callbacks have come.
    bool waitFor(int n = 1, int timeoutMs = kPatientWaitMs) const
    {
        return processEventsUntil([&] { return count() >= n; }, timeoutMs);
    }

private:
    void record(Call call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(std::move(call));
    }
    mutable std::mutex m_mutex;
    QList<Call> m_calls;
};

// A loopback service inside the region, a fresh home, a fresh region rule and configuration.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileengine::InitPath();
        useService(service, env);
    }
    void TearDown() override
    {
        // Closes kept-alive connections, so the service need not wait for them to time out.
        HttpSharedQueue::shutdown();
        platform::Clock::setInstance(nullptr);
        dropService();
    }

public:
    // The service host, inside the region, with the test's environment; and back.
    static void useService(FakeService& service, const std::shared_ptr<TestEnvironment>& env)
    {
        ConfigProtocol::resetCache();
        ServiceEnvironment::setInstance(env);
        ServiceHost::setOverride(service.baseUrl());
        MXConfigure::reset();
        CdnProtocol::reset();
        ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":"1"})");
    }
    static void dropService()
    {
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        MXConfigure::reset();
        CdnProtocol::reset();
        ConfigProtocol::resetCache();
    }

protected:

    TempHome home;
    FakeService service;
    std::shared_ptr<TestEnvironment> env = std::make_shared<TestEnvironment>();
};
