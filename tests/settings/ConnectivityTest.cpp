/*
 * Drives the network poller, the offline-mode manager and the download assistant with a clock
 * moved by hand and a reachability set by hand, so a test decides when time passes and which
 * network is seen. SetUp installs both before a test creates its singletons. The tests then switch
 * `reach`, advance `clock` where a poll has to run, and read the getters or count notifications.
 * The singletons are shared by the whole program, so TearDown drops them before the next test.
 */
#include "settings/ListenDownloadAssistant.h"
#include "settings/NetworkMgr.h"
#include "settings/OfflineMgr.h"

#include "platform/ManualClock.h"
#include "platform/ManualReachability.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigProtocol.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>

using platform::ManualReachability;

namespace {

class ConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Clock::setInstance(clock);
        platform::Reachability::setInstance(reach);
        ConfigProtocol::resetCache();
    }
    void TearDown() override
    {
        // The poller goes while this test's clock and reachability are still installed; they are
        // taken out only after the singletons that use them.
        NetworkMgr::resetInstance();
        OfflineMgr::resetInstance();
        // ModeChangeStoresTheSettingAndStopsCellularWork installs hooks and a counter that capture
        // its locals by reference; left in place, they would dangle once that test returns.
        OfflineMgr::setHooks({});
        OfflineMgr::setActionCounter(nullptr);
        ListenDownloadAssistant::resetInstance();
        platform::Clock::setInstance(nullptr);
        platform::Reachability::setInstance(nullptr);
        ConfigProtocol::resetCache();
    }

    TempHome home;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<ManualReachability> reach = std::make_shared<ManualReachability>();
};

} // namespace

// Each poll that finds the network come, gone or of another kind posts the reachability change
// notification; the first poll, and a poll that finds nothing new, post nothing.
TEST_F(ConnectivityTest, PollerReadsNoUntilItsFirstPollAndKeepsWifiAfterTheLinkIsLost)
{
    std::atomic<int> changes = 0;
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QString::fromLatin1(platform::Reachability::kChangedNotification), this,
                        [&](const QString&, const QVariantMap&) { ++changes; });
    reach->setWifi();
    const auto network = NetworkMgr::networkMgrInstance();
    // `reach` is already on Wi-Fi, yet both getters say no: they report what the last poll found,
    // not the live network.
    EXPECT_FALSE(network->isNetConnected());
    EXPECT_FALSE(network->isWideNet());

    clock->advance(0); // the first poll
    EXPECT_TRUE(network->isNetConnected());
    EXPECT_TRUE(network->isWideNet());
    clock->advance(NetworkMgr::kPollIntervalMs);
    EXPECT_EQ(changes, 0);

    reach->setOffline();
    // One millisecond short of the interval no poll has run, so the old answer stands; the next
    // millisecond makes the poll due.
    clock->advance(NetworkMgr::kPollIntervalMs - 1);
    EXPECT_TRUE(network->isNetConnected());
    clock->advance(1);
    EXPECT_FALSE(network->isNetConnected());
    // Losing the link changes only the connected state. The Wi-Fi answer stays until a poll finds
    // another kind of network, so it means something only together with isNetConnected().
    EXPECT_TRUE(network->isWideNet());
    EXPECT_EQ(changes, 1);

    reach->setMobile();
    clock->advance(NetworkMgr::kPollIntervalMs);
    EXPECT_TRUE(network->isNetConnected());
    EXPECT_FALSE(network->isWideNet());
    EXPECT_EQ(changes, 2);

    reach->setFlags(std::nullopt); // unreadable flags read as not connected
    clock->advance(NetworkMgr::kPollIntervalMs);
    EXPECT_FALSE(network->isNetConnected());
    EXPECT_EQ(changes, 3);
    // The observer refers to the local `changes`, so it has to be removed before the test returns.
    center->removeObserver(this);
}

// Traffic is forbidden only when the setting is on and the device is connected by something other
// than Wi-Fi. With no network at all the answer is false, even with the setting on.
TEST_F(ConnectivityTest, OfflineModeOnlyForbidsTrafficOffWifi)
{
    struct Case {
        const char* name;
        std::optional<bool> stored;
        void (ManualReachability::*network)();
        bool offline;
    };
    const Case cases[] = {
        {"setting on, mobile", true, &ManualReachability::setMobile, true},
        {"setting on, Wi-Fi", true, &ManualReachability::setWifi, false},
        {"setting on, no network", true, &ManualReachability::setOffline, false},
        {"setting off, mobile", false, &ManualReachability::setMobile, false},
        {"setting absent, mobile", std::nullopt, &ManualReachability::setMobile, false},
    };
    for (const Case& c : cases) {
        // An invalid QVariant stands for a setting that is absent, which must read as off.
        ConfigProtocol::writeConfig(c.stored ? QVariant(*c.stored) : QVariant(), "isOffline");
        OfflineMgr::resetInstance();
        (reach.get()->*c.network)();
        // The clock does not move after the network is switched, so isOffline() has to see the new
        // network without a poll.
        EXPECT_EQ(OfflineMgr::shareOfflineMgr()->isOffline(), c.offline) << c.name;
        // This getter gives the stored setting whatever the network: for "setting on, Wi-Fi" it is
        // true while isOffline() is false.
        EXPECT_EQ(OfflineMgr::shareOfflineMgr()->getIsofflineValue(), c.stored.value_or(false)) << c.name;
    }
}

TEST_F(ConnectivityTest, ModeChangeStoresTheSettingAndStopsCellularWork)
{
    QStringList calls;
    OfflineMgr::setHooks({[&] { calls << "stop"; }, [&] { calls << "pause"; }});
    QList<int> actions;
    OfflineMgr::setActionCounter([&](int type) { actions << type; });
    int changes = 0;
    const auto center = platform::NotificationCenter::defaultCenter();
    const auto token =
        center->addObserver("on_offline_mode_changed", this, [&](const QString&, const QVariantMap&) { ++changes; });
    reach->setMobile();
    NetworkMgr::networkMgrInstance();
    // Runs the first poll, so the poller knows of the mobile network before the mode changes.
    clock->advance(0);
    const auto offline = OfflineMgr::shareOfflineMgr();

    // The posted value is the opposite of the stored setting: false turns offline mode on, and
    // true, further down, turns it off.
    center->post("offline_mode_changed", {{"object", false}});
    EXPECT_TRUE(ConfigProtocol::isOffline());
    EXPECT_TRUE(offline->isPlayContinue());
    EXPECT_TRUE(calls.isEmpty());

    // Turning offline mode off on mobile data clears both continue flags and calls the hooks in
    // order, stop before pause. Turning it on called neither.
    center->post("offline_mode_changed", {{"object", true}});
    EXPECT_FALSE(ConfigProtocol::isOffline());
    EXPECT_FALSE(offline->isPlayContinue());
    EXPECT_FALSE(offline->isCacheContinue());
    EXPECT_EQ(calls, (QStringList{"stop", "pause"}));
    EXPECT_EQ(actions, QList<int>{260}) << "the daily counter counts the switch";
    EXPECT_EQ(changes, 2);
    center->removeObserver(token);
}

TEST_F(ConnectivityTest, CellularTrafficIsCountedOnlyWhileOnMobileData)
{
    const auto offline = OfflineMgr::shareOfflineMgr();
    NetworkMgr::networkMgrInstance();
    int posts = 0;
    const auto center = platform::NotificationCenter::defaultCenter();
    const auto token =
        center->addObserver("flow_play_changed", this, [&](const QString&, const QVariantMap&) { ++posts; });

    reach->setWifi();
    clock->advance(0);
    // Traffic reported on Wi-Fi is dropped without a notification: the 100 is missing from the
    // total, 30 + 12 = 42, and only those two calls post.
    offline->incTotalFlow(100);
    reach->setMobile();
    clock->advance(NetworkMgr::kPollIntervalMs);
    offline->incTotalFlow(30);
    offline->incTotalFlow(12);
    EXPECT_FLOAT_EQ(offline->totalFlow(), 42);
    EXPECT_EQ(posts, 2);

    offline->incTotalPlayCount(3);
    // Resetting the flow leaves the play count at 3. The count and the reset post once each, which
    // brings 2 posts to 4.
    offline->resetTotalFlow();
    EXPECT_EQ(offline->totalPlayCount(), 3);
    EXPECT_FLOAT_EQ(offline->totalFlow(), 0);
    EXPECT_EQ(posts, 4);
    center->removeObserver(token);
}

// Each purpose remembers the network it last saw, and asking whether it changed also stores the
// present one. An answer to one purpose therefore does not use up the change for another.
TEST_F(ConnectivityTest, NetworkKindChangesArePerPurpose)
{
    const auto assistant = ListenDownloadAssistant::listenDownloadAssistant();
    EXPECT_EQ(assistant->listenNetwork(), -1);
    EXPECT_EQ(assistant->songNetwork(), 0);

    reach->setWifi();
    EXPECT_TRUE(assistant->isListenNetworkChangeNoitce());
    EXPECT_FALSE(assistant->isListenNetworkChangeNoitce());
    EXPECT_TRUE(assistant->isDownloadNetworkChangeNotice());
    EXPECT_FALSE(assistant->isDownloadNetworkChangeNotice());
    EXPECT_TRUE(assistant->isSongNetworkChangeNotice());

    reach->setMobile();
    // Listening does not report a move from Wi-Fi to mobile but still records it as 2; downloading
    // reports the same move.
    EXPECT_FALSE(assistant->isListenNetworkChangeNoitce()); // a change while connected
    EXPECT_EQ(assistant->listenNetwork(), 2);
    EXPECT_TRUE(assistant->isDownloadNetworkChangeNotice());
    EXPECT_EQ(assistant->downloadNetwork(), 2);

    reach->setOffline();
    EXPECT_TRUE(assistant->isListenNetworkChangeNoitce());
    EXPECT_EQ(assistant->listenNetwork(), 0);

    ConfigProtocol::setSongQuality(1);
    // With song quality 1 the song question answers no although the link has gone, and
    // songNetwork() reads 1, not the 0 that listening records.
    EXPECT_FALSE(assistant->isSongNetworkChangeNotice());
    EXPECT_EQ(assistant->songNetwork(), 1);
}

TEST_F(ConnectivityTest, StoppingThePollerCancelsOnTheClockItScheduledOn)
{
    NetworkMgr::networkMgrInstance();
    ASSERT_EQ(clock->pendingTimers(), 1);

    // A clock installed meanwhile hands out timer ids of its own, which may equal the poller's.
    auto other = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(other);
    bool fired = false;
    other->schedule(0, nullptr, [&] { fired = true; });
    // The poller is dropped while `other` is installed. Cancelling on the installed clock would
    // leave its timer pending on `clock` and could remove the one scheduled on `other`; the checks
    // below rule out both.
    NetworkMgr::resetInstance();

    EXPECT_EQ(clock->pendingTimers(), 0);
    other->advance(0);
    EXPECT_TRUE(fired);
}
