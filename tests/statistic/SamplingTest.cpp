/*
 * Checks how a device identifier and a configured percentage decide whether a client takes part in
 * the statistics. The first test calls the arithmetic directly; the others set a device, store a
 * configuration and ask the managers, which read both. Since the managers are singletons, each
 * case resets them after changing the device or the configuration and before asking again. The
 * last test shows what the decision controls: a client left out records no action lines.
 */
#include "StatisticFixture.h"

#include "statistic/StatisticSampling.h"
#include "support/EmptyBundle.h"

namespace {

// An id whose four leading groups read as the given numbers (the rest padding).
QString idOf(quint32 a, quint32 b, quint32 c, quint32 d)
{
    // Each number becomes 8 hex digits padded with zeros, so that the groups stay aligned: 1000 is
    // written 000003e8 and 21 is 00000015.
    return QStringLiteral("%1%2%3%4ffffffff").arg(a, 8, 16, QLatin1Char('0')).arg(b, 8, 16, QLatin1Char('0'))
        .arg(c, 8, 16, QLatin1Char('0')).arg(d, 8, 16, QLatin1Char('0'));
}

class SamplingTest : public StatisticTest {};

} // namespace

TEST(StatisticSampling, GroupSums)
{
    EXPECT_EQ(StatisticSampling::groupSum(idOf(1000, 21, 0, 0)), 1021u);
    // Letters beyond "f": the first group adds 0, a later one adds the previous value again.
    EXPECT_EQ(StatisticSampling::groupSum(QStringLiteral("zzzzzzzz00000010zzzzzzzz00000001")), 0x10u * 2 + 1);
    // Characters leave at the front and return at the end; turning by the full length gives the
    // text back.
    EXPECT_EQ(StatisticSampling::rotateLeft(QStringLiteral("abcd"), 1), QStringLiteral("bcda"));
    EXPECT_EQ(StatisticSampling::rotateLeft(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));

    struct Case {
        quint64 sum;
        int percent;
        bool chosen;
    };
    // The pairs differ by one in the sum to pin the boundary: 4321 is chosen at 10 percent and
    // 4320 is not. The ends don't depend on the sum: 100 takes 320, and 0 refuses 321.
    const Case cases[] = {{4321, 10, true}, {4320, 10, false}, {1101, 1, true}, {1102, 1, false},
                          {321, 60, false}, {320, 100, true},  {321, 0, false}, {21, 20, true}};
    for (const Case& c : cases)
        EXPECT_EQ(StatisticSampling::percentDecision(c.sum, c.percent), c.chosen) << c.sum << " " << c.percent;
}

TEST_F(SamplingTest, ManagerAndActionLogDecisions)
{
    struct Case {
        QString id;
        bool managerSamples;
    };
    // The sums are 1021 and 1020, one on each side of the decision. The last id has 31 characters,
    // one short of four full groups, and is not sampled.
    const Case cases[] = {{idOf(1000, 21, 0, 0), true}, {idOf(1000, 20, 0, 0), false}, {QString(31, u'1'), false}};
    for (const Case& c : cases) {
        device.identifier = c.id;
        platform::DeviceInfo::setCurrent(device);
        // A new manager is made for each id, so that the answer comes from this device and not
        // from the one before.
        StatisticMgr::resetInstance();
        EXPECT_EQ(StatisticMgr::statisticMgr()->isSamplingClinet(), c.managerSamples) << c.id.toStdString();
    }

    struct LogCase {
        QByteArray sample;
        QString id;
        bool takesPart;
    };
    // The id chosen at 10 is left out at 60, so raising the value does not simply add clients to
    // those already chosen. At 100 even an id too short for its groups takes part.
    const LogCase logs[] = {
        {"<useractionsample2>10</useractionsample2>", idOf(4000, 321, 0, 0), true},
        {"<useractionsample2>10</useractionsample2>", idOf(4000, 320, 0, 0), false},
        {"<useractionsample2>60</useractionsample2>", idOf(4000, 321, 0, 0), false},
        {"<useractionsample2>100</useractionsample2>", QStringLiteral("short"), true},
        {"", idOf(4000, 321, 0, 0), false}, // configured without the value: nobody
    };
    for (const LogCase& c : logs) {
        device.identifier = c.id;
        platform::DeviceInfo::setCurrent(device);
        configure(c.sample, false);
        UserActionMgr::resetInstance();
        EXPECT_EQ(UserActionMgr::shareInstance()->isNeedSave(), c.takesPart) << c.sample.toStdString();
    }
    // Without a server configuration the value is 10.
    const EmptyBundle noDeliveredConfiguration;
    // The file goes first and the loaded configuration after it; with the reset alone the next
    // reader would load the same file again.
    QFile::remove(ConfigProtocol::GetCDNConfigPath());
    CdnProtocol::reset();
    device.identifier = idOf(4000, 321, 0, 0);
    platform::DeviceInfo::setCurrent(device);
    UserActionMgr::resetInstance();
    // The same id is chosen at 10 in the table above, which is how the default shows. The upload
    // address has no such default and stays empty.
    EXPECT_TRUE(UserActionMgr::shareInstance()->isNeedSave());
    EXPECT_TRUE(UserActionMgr::shareInstance()->statisticURL().isEmpty());
}

TEST_F(SamplingTest, AddMethodsOnlyOnATakingPartClient)
{
    configure("<useractionsample2>60</useractionsample2>", false);
    auto log = UserActionMgr::shareInstance();
    log->addSongPlayAction();
    EXPECT_TRUE(log->allRecords().isEmpty());

    // The decision belongs to the instance, so the switch from 60 to 100 needs a new one. The old
    // pointer still refers to the earlier log until it is assigned again.
    UserActionMgr::resetInstance();
    configure("<useractionsample2>100</useractionsample2>", false);
    log = UserActionMgr::shareInstance();
    // Type 2 adds no line, nor does a missing song, even on a client that takes part. Types 1 and
    // 0 then give actions 1018 and 1012, in the order of the calls.
    log->setM_addToType(2);
    log->addAddToAction();
    log->sendSongInfoToPlayAction(nullptr, QString(), 0, QString());
    EXPECT_TRUE(log->allRecords().isEmpty());
    log->setM_addToType(1);
    log->addAddToAction();
    log->setM_addToType(0);
    log->addAddToAction();
    const QStringList lines = log->allRecords();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&a=1018&")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("&a=1012&")));
    EXPECT_EQ(log->pageNameForPageID(200000), QStringLiteral("乐库"));
    EXPECT_TRUE(log->pageNameForPageID(12345).isNull());
}
