/*
 * Runs store, lookup and remove against a secret service that takes calls and gives no answer, and
 * checks the two ways a waiting call ends: its time runs out, or calls are closed. Each call
 * blocks a thread of its own, while the test's thread processes events until the service's call
 * count rises or the call's future is ready. The clock and the open or closed state are shared by
 * all stores, so the fixture sets them back after each test.
 */
#include "platform/ManualClock.h"
#include "platform/SecretServiceStore.h"
#include "support/ProcessEvents.h"
#include "support/SilentSecretService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace {

using platform::SecretServiceStore;

// Each call, answering whether it failed.
struct SecretCall {
    const char* what;
    // True means failure: store and remove report success, so their results are negated, while a
    // failed lookup shows as a null string.
    std::function<bool(SecretServiceStore&)> failed;
};

// The second test takes the lookup by its index, 1, so the order matters.
const QList<SecretCall> kSecretCalls{
    {"store", [](SecretServiceStore& s) { return !s.store("mubix test", "someone", "secret"); }},
    {"lookup", [](SecretServiceStore& s) { return s.lookup("mubix test", "someone").isNull(); }},
    {"removal", [](SecretServiceStore& s) { return !s.remove("mubix test", "someone"); }},
};

// A wait of zero seconds only polls, so the thread that processes events is not held up.
bool secretCallEnded(const std::future<bool>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

std::future<bool> secretCallOnAThread(const SecretCall& call)
{
    // Without the async policy the call could be deferred, and its future would then never turn
    // ready by polling.
    return std::async(std::launch::async, [call] {
        SecretServiceStore store;
        return call.failed(store);
    });
}

class SecretServiceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(silent.ok()) << "no session bus of our own";
        platform::Clock::setInstance(clock);
    }
    void TearDown() override
    {
        SecretServiceStore::openCalls();
        platform::Clock::setInstance(nullptr);
    }

    // Until the service has taken one more call.
    bool asked(int before)
    {
        // The caller must read the count before it starts the call; read later, it could already
        // include that call and the wait would see no rise.
        return processEventsUntil([&] { return silent.calls() > before; });
    }

    SilentSecretService& silent = SilentSecretService::instance();
    SilentSecretService::Use onTheSessionBus;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

} // namespace

// A keyring that never answers holds each call until the clock passes its time, and no longer:
// the call then fails.
TEST_F(SecretServiceStoreTest, ACallTheServiceNeverAnswersFailsWhenItsTimeIsUp)
{
    for (const SecretCall& call : kSecretCalls) {
        const int before = silent.calls();
        std::future<bool> failed = secretCallOnAThread(call);
        ASSERT_TRUE(asked(before)) << call.what;
        EXPECT_FALSE(secretCallEnded(failed)) << call.what << " waits for the answer";
        // Time stands still up to here, so the call cannot have run out earlier, and no real
        // waiting is needed.
        clock->advance(SecretServiceStore::kAnswerWaitMs);
        ASSERT_TRUE(processEventsUntil([&] { return secretCallEnded(failed); })) << call.what << " ends when its time is up";
        EXPECT_TRUE(failed.get()) << call.what;
    }
}

// The application's end cuts a call under way short, and later calls fail without asking, until
// the next start opens the store again.
TEST_F(SecretServiceStoreTest, TheEndEndsTheCallUnderWayAndRefusesLaterOnes)
{
    int before = silent.calls();
    std::future<bool> failed = secretCallOnAThread(kSecretCalls[1]);
    ASSERT_TRUE(asked(before));
    SecretServiceStore::closeCalls();
    ASSERT_TRUE(processEventsUntil([&] { return secretCallEnded(failed); })) << "the clock never moved";
    EXPECT_TRUE(failed.get());

    for (const SecretCall& call : kSecretCalls) {
        std::future<bool> refused = secretCallOnAThread(call);
        // The clock is not moved, so a call that waited for the silent service would not end here.
        ASSERT_TRUE(processEventsUntil([&] { return secretCallEnded(refused); })) << call.what;
        EXPECT_TRUE(refused.get()) << call.what;
    }

    SecretServiceStore::openCalls();
    before = silent.calls();
    failed = secretCallOnAThread(kSecretCalls[1]);
    EXPECT_TRUE(asked(before)) << "asked again after the next start";
    // A future from std::async blocks in its destructor until its thread ends, so the waiting
    // lookup is ended first.
    SecretServiceStore::closeCalls();
    EXPECT_TRUE(processEventsUntil([&] { return secretCallEnded(failed); }));
}
