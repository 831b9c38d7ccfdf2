/*
 * Checks which realtime monitor events reach the report sink, how their addresses are built and
 * signed, and how sampling thins them out. A test usually writes a configuration, makes the
 * monitor, raises events and waits for the expected reports; settle() then lets remaining work
 * finish before a test claims that nothing more was sent. The monitors are shared instances that
 * keep counts and states, so a case that needs a fresh start resets them first. The last tests
 * cover the machine id, the summary event of the library home and the traffic counter.
 */
#include "StatisticFixture.h"
#include "support/EmptyBundle.h"
#include "support/SettleWork.h"

#include "foundation/NSStringMD5.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "statistic/FlowStatisticMgr.h"
#include "statistic/VivirMonitor.h"

#include <QUrlQuery>

namespace {

constexpr const char* kMonitor = "/Mobile/MobileStat.aspx";

class MonitorTest : public StatisticTest {
protected:
    // The configuration is written before the instance is requested, so that a newly made monitor
    // finds the given samples. An instance that already exists has to be reset by the caller
    // first.
    std::shared_ptr<RealtimeMonitor> monitor(const QByteArray& samples = {})
    {
        configure(samples, false);
        return RealtimeMonitor::realtimeMonitor();
    }
    QList<QUrlQuery> events() const
    {
        QList<QUrlQuery> out;
        for (const auto& r : sink->reportsTo(kMonitor))
            out.append(QUrlQuery(QString::fromStdString(r.query)));
        return out;
    }
    // ASSERT_TRUE needs a function returning void, and its failure leaves only this function: the
    // calling test is marked as failed but runs on.
    void settle() { ASSERT_TRUE(settleWork()) << "work still running"; }
};

} // namespace

TEST_F(MonitorTest, RegionGateAndSignedAlwaysEvents)
{
    auto m = monitor();
    MXConfigure::ShareConfigure()->setChinaUserFlag(2);
    m->sendMonitor(14, 1, 0);
    // Without this wait an empty list could merely mean that the event is still on its way.
    settle();
    EXPECT_TRUE(events().isEmpty());

    MXConfigure::ShareConfigure()->setChinaUserFlag(1);
    m->sendMonitor(20, 1, 1);
    ASSERT_TRUE(waitForReports(kMonitor));
    const QUrlQuery q = events().at(0);
    EXPECT_EQ(q.queryItemValue("type"), "20");
    EXPECT_EQ(q.queryItemValue("os"), "101");
    EXPECT_EQ(q.queryItemValue("ver"), "1100");
    EXPECT_EQ(q.queryItemValue("imei"), m->machineID());
    // The neighbouring literals join into one string before the machine id is appended. The signed
    // text is thus a fixed prefix, the type, the two arguments, os, a "2", the version, the user
    // id and the machine id, without separators; a change in the order changes the digest.
    EXPECT_EQ(q.queryItemValue("md5"),
              NSStringMD5::md5("BcDwe#4978" "20" "1" "1" "101" "2" "1100" "0" + m->machineID()));
}

// An event names the user id kept in the settings, signed with it: the last user's while the
// account layer reports nobody logged in yet (a start before the automatic login).
TEST_F(MonitorTest, TheUserIdIsTheStoredOne)
{
    auto m = monitor();
    const auto uidOf = [&](const QString& url) { return QUrlQuery(QUrl(url).query()).queryItemValue("uid"); };
    StatisticUser::setSource([] { return StatisticUser(); });
    EXPECT_EQ(uidOf(m->eventUrl(20, 1, 1)), QStringLiteral("0"));
    // The monitor made above is kept, so the new id shows that the setting is read when an address
    // is built and not when the monitor is made.
    ConfigProtocol::setUserId(QStringLiteral("4321"));
    const QString url = m->eventUrl(20, 1, 1);
    EXPECT_EQ(uidOf(url), QStringLiteral("4321"));
    EXPECT_EQ(QUrlQuery(QUrl(url).query()).queryItemValue("md5"),
              NSStringMD5::md5("BcDwe#4978" "20" "1" "1" "101" "2" "1100" "4321" + m->machineID()));
}

// The events raised where the monitor is not made on purpose (the login, the downloads, the cloud
// lists, the stream) make it when none exists yet, and are sent.
TEST_F(MonitorTest, TheFirstEventMakesTheMonitor)
{
    configure("<realtimeothersamplev2>100</realtimeothersamplev2>", false);
    // current() looks without making an instance. If one existed already, the reports below would
    // not show that an event makes it.
    ASSERT_FALSE(platform::Singleton<RealtimeMonitor>::current());
    const int types[] = {24, 15, 18, 20};
    for (int type : types)
        RealtimeMonitor::report(type, 1, 0);
    ASSERT_TRUE(waitForReports(kMonitor, 4));
    QStringList sent;
    for (const QUrlQuery& q : events())
        sent << q.queryItemValue("type");
    // The order of arrival is not fixed, so the types are sorted before they are compared.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"15", "18", "20", "24"}));
    // The wait above ends at four reports; settling and counting again catches a surplus one.
    settle();
    EXPECT_EQ(events().size(), 4);
}

TEST_F(MonitorTest, EveryFifthLyricAndImageEventAndOfflineCountsTheSlot)
{
    auto m = monitor("<realtimeothersamplev2>100</realtimeothersamplev2>");
    ASSERT_TRUE(m->isSamplingClinet_10());
    for (int k = 0; k < 12; ++k) {
        m->sendMonitor(19, 1, 0);
        m->sendMonitor(21, 1, 0);
    }
    ASSERT_TRUE(waitForReports(kMonitor, 6));
    settle();
    EXPECT_EQ(events().size(), 6) << "the 1st, 6th and 11th of each type";

    // Only the sink is emptied. The monitor keeps its count of 12 for type 19, so the next call is
    // the 13th.
    sink->clear();
    env->offline = true;
    m->sendMonitor(19, 1, 0); // 13th: counted, not sent
    env->offline = false;
    // The offline call used up slot 13, so these are calls 14, 15 and 16, and 16 follows 11 by
    // five. Had the offline call not counted, they would be 13 to 15 and none would be sent.
    for (int k = 0; k < 3; ++k)
        m->sendMonitor(19, 1, 0); // 14th to 16th: the 16th goes
    ASSERT_TRUE(waitForReports(kMonitor, 1));
    settle();
    EXPECT_EQ(events().size(), 1);
}

TEST_F(MonitorTest, ConfiguredPercentagesAndDownloadFailure)
{
    struct Case {
        QByteArray value;
        int percent;
    };
    // A number above 100, a zero and a text that is no number all fall back to 10 percent.
    const Case cases[] = {{"100", 100}, {"60", 60}, {"150", 10}, {"0", 10}, {"x", 10}};
    for (const Case& c : cases) {
        // The percentage belongs to the instance, so each value needs a newly made monitor.
        RealtimeMonitor::resetInstance();
        auto m = monitor("<realtimeothersamplev2>" + c.value + "</realtimeothersamplev2>");
        EXPECT_EQ(m->sampleValueForOther(), c.percent) << c.value.toStdString();
        if (c.percent == 60) {
            EXPECT_FALSE(m->isSamplingClinet_10()) << "60 gives step 1: nobody";
        }
    }
    RealtimeMonitor::setDownloadFailureSource([] { return RealtimeMonitor::DownloadFailure{-7, 16909060}; });
    auto m = RealtimeMonitor::realtimeMonitor();
    // Type 18 with state 0 gets the failure code and server value from the source appended; with
    // state 1 the address ends after para.
    EXPECT_TRUE(m->eventUrl(18, 0, 5).endsWith("&para=5&Fs=-7&SerIp=16909060"));
    EXPECT_TRUE(m->eventUrl(18, 1, 5).endsWith("&para=5"));
    // Takes the source away again so that its fixed values do not reach later tests.
    RealtimeMonitor::setDownloadFailureSource(nullptr);

    // Without a configuration there is no address: nothing is sent.
    const EmptyBundle noDeliveredConfiguration;
    // The stored file goes first, then the loaded configuration, then the monitor, so that none of
    // them can still supply an address.
    QFile::remove(ConfigProtocol::GetCDNConfigPath());
    CdnProtocol::reset();
    RealtimeMonitor::resetInstance();
    EXPECT_TRUE(RealtimeMonitor::realtimeMonitor()->statisticURL().isEmpty());
}

TEST(RealtimeMonitorMachineId, LastSixteenDigitsOfTheDigest)
{
    struct Case {
        QString digest;
        quint64 id;
    };
    // Only the last 16 hex digits count: the first digest gives 15 despite its leading f digits.
    // The second gives the largest unsigned 64-bit value, and the third sets the top bit, which a
    // signed conversion could not hold.
    const Case cases[] = {
        {"ffffffffffffffff000000000000000f", 15},
        {"0000000000000000ffffffffffffffff", 18446744073709551615ull},
        {"1234567890abcdefa000000000000000", 0xa000000000000000ull},
        {"00000000000000000000000000000000", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealtimeMonitor::md5_32Hex_to_int(c.digest), c.id) << c.digest.toStdString();
}

TEST_F(MonitorTest, LibraryHomeReportsOnce)
{
    configure("<realtimeplaysamplev2>100</realtimeplaysamplev2>");
    StatisticMgr::statisticMgr()->tokenStatiInterface("<counter><a>1</a></counter>");
    const auto send = [](int part, bool state) {
        const auto v = VivirMonitor::shareInstance();
        switch (part) {
        case 0: v->sendRaidoWithState(state); break;
        case 1: v->sendHotSingerWithState(state); break;
        case 2: v->sendSongListWithState(state); break;
        case 3: v->sendRangeWithState(state); break;
        default: v->sendBannerWithState(state); break;
        }
    };
    struct Case {
        QList<std::pair<int, bool>> parts;
        QString state; // of the one event, empty for none
    };
    // Five different parts have to succeed for a "1"; the repeated part 0 in the first case counts
    // once. A single failure gives "0" at once, whether it comes last or first, and the successes
    // after it add no second event. Four successes without the fifth send nothing.
    const Case cases[] = {
        {{{4, true}, {0, true}, {0, true}, {2, true}, {1, true}, {3, true}}, "1"},
        {{{0, true}, {1, true}, {2, true}, {3, true}, {4, false}}, "0"},
        {{{1, false}, {0, true}, {1, true}, {2, true}, {3, true}, {4, true}}, "0"},
        {{{0, true}, {1, true}, {2, true}, {3, true}}, ""},
    };
    for (const Case& c : cases) {
        // An instance reports once, so each case needs a new one.
        VivirMonitor::resetInstance();
        sink->clear();
        for (const auto& [part, state] : c.parts)
            send(part, state);
        if (!c.state.isEmpty()) {
            ASSERT_TRUE(waitForReports(kMonitor));
            ASSERT_TRUE(waitForReports("/statistic/key/tno"));
        }
        settle();
        ASSERT_EQ(events().size(), c.state.isEmpty() ? 0 : 1);
        if (!c.state.isEmpty()) {
            EXPECT_EQ(events().at(0).queryItemValue("type"), "22");
            EXPECT_EQ(events().at(0).queryItemValue("state"), c.state);
        }
    }
    // Not connected at the fifth success: nothing, and nothing later.
    VivirMonitor::resetInstance();
    sink->clear();
    env->connected = false;
    for (int part = 0; part < 5; ++part)
        send(part, true);
    // With the connection back, a missing event for the failure below can only mean that the
    // monitor already counts its report as done.
    env->connected = true;
    send(0, false);
    settle();
    EXPECT_TRUE(sink->reports().empty());
}

TEST_F(MonitorTest, TrafficCounterAddsAndTruncates)
{
    QList<QVariantMap> posts;
    // The observer writes into a local list, so it has to be removed before the test ends.
    platform::NotificationCenter::defaultCenter()->addObserver(
        "notify_inc_flow", this, [&posts](const QString&, const QVariantMap& info) { posts.append(info); });
    FlowStatisticMgr::shareInstance()->incTotalFlow(1000);
    FlowStatisticMgr::shareInstance()->incTotalFlow(24.5);
    // The sum 1000 + 24.5 = 1024.5 is cut to 1024 in all three counters.
    EXPECT_EQ(ConfigProtocol::getSaveToday(), 1024);
    EXPECT_EQ(ConfigProtocol::getSaveMonth(), 1024);
    EXPECT_EQ(ConfigProtocol::getSaveTotal(), 1024);
    ASSERT_EQ(posts.size(), 2);
    // The second notification carries the running total, not the amount just added.
    EXPECT_EQ(posts.at(1).value("saveTotal").toLongLong(), 1024);
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    FlowStatisticMgr::resetInstance();
}
