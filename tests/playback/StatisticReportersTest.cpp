#include "QueueFixture.h"

#include "foundation/fileengine.h"
#include "onlinelist/OlderListReporter.h"
#include "platform/DeviceInfo.h"
#include "playback/StatisticReporters.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceFixture.h"
#include "settings/ServiceHost.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/StatisticMgr.h"
#include "statistic/UserActionMgr.h"
#include "support/StatisticService.h"
#include "support/TempHome.h"

#include <QFile>

namespace {

// The application's reporters on a fake service that takes every report, with a fake engine.
class StatisticReportersTest : public QueueFixture {
protected:
    void SetUp() override
    {
        QueueFixture::SetUp();
        fileengine::InitPath();
        ConfigProtocol::resetCache();
        ServiceEnvironment::setInstance(env);
        ServiceHost::setOverride(service.baseUrl());
        CdnProtocol::reset();
        MXConfigure::reset();
        MXConfigure::ShareConfigure()->setChinaUserFlag(1);
        serveStatistics(service, sink);
        QFile file(ConfigProtocol::GetCDNConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ServiceRoutes::document(1, "<useractionsample2>100</useractionsample2>"));
        file.close();
        StatisticMgr::resetUserActiveOnce();
        // Earlier tests of the process may have made the statistics managers (a play records a
        // user action) before any statistics database was there: start from none.
        StatisticReporters::uninstall();
        StatisticReporters::install();
        ASSERT_TRUE(processEventsUntil([] { return StatisticReporters::started(); }));
    }
    void TearDown() override
    {
        StatisticReporters::uninstall();
        HttpSharedQueue::shutdown();
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        CdnProtocol::reset();
        MXConfigure::reset();
        ConfigProtocol::resetCache();
        QueueFixture::TearDown();
    }
    static void state(int pre, int cur)
    {
        platform::NotificationCenter::defaultCenter()->post("PALY_STATE", {{"PreState", pre}, {"CurState", cur}});
    }

    TempHome home;
    FakeService service;
    std::shared_ptr<ReportSink> sink = std::make_shared<ReportSink>();
    std::shared_ptr<TestEnvironment> env = std::make_shared<TestEnvironment>();
};

} // namespace

TEST_F(StatisticReportersTest, PlaysAndSearchesReachTheReporters)
{
    auto s = song("tune", "hash-tune");
    s->setDuration(200);
    engine.setCurPlaySongInfo(s);
    state(3, 2);
    platform::NotificationCenter::defaultCenter()->post("PLAY_PROGRSS", {{"CurDuration", 30.0}});
    state(2, 4);
    EXPECT_EQ(PlayStatisticMgr::current()->playSongCount(), 1);
    const QStringList lines = UserActionMgr::shareInstance()->allRecords();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&a=1052&b=播放&r=播放结束"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&sh=hash-tune&spt=30000&")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&pt=2&"))) << "list loop";

    // The play log of a streamed song goes to the play log server, off the main thread.
    platform::NotificationCenter::defaultCenter()->post(
        "send_play_log", {{"object", QVariantMap{{"hash", "h"}, {"stream", 3}, {"pt", 21}}}});
    ASSERT_TRUE(processEventsUntil([&] { return sink->reportsTo("/log/play/").size() == 1; }));

    // A search reaches the statistics: the user-active report goes out once.
    OlderListReporter::current()->keySearchStarted(QStringLiteral("k"));
    ASSERT_TRUE(processEventsUntil([&] { return sink->reportsTo("/MobileStat/ActiveBehaviorStat.aspx").size() == 1; }));
}
