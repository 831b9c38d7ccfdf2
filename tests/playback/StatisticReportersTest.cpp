#include "QueueFixture.h"

#include "cloud/CloudMusicMenguData.h"
#include "download/DownloadMgr.h"
#include "foundation/fileengine.h"
#include "onlinelist/OlderListReporter.h"
#include "platform/DeviceInfo.h"
#include "platform/ManualClock.h"
#include "playback/DownloadProgress.h"
#include "playback/PlayEndRecorder.h"
#include "platform/Singleton.h"
#include "playback/StatisticReporters.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/OfflineMgr.h"
#include "settings/ServiceFixture.h"
#include "settings/ServiceHost.h"
#include "statistic/AppCommonInfo.h"
#include "statistic/FlowStatisticMgr.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticMgr.h"
#include "statistic/UserActionMgr.h"
#include "statistic/UserActionStatistic.h"
#include "foundation/StatisticInfo.h"
#include "support/SettleWork.h"
#include "support/StatisticService.h"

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
        // Each report's request queues a check for a forced update on the main thread: it runs
        // here, with this test's environment, service and home, not in a later test.
        EXPECT_TRUE(settleWork());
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

    FakeService service;
    std::shared_ptr<ReportSink> sink = std::make_shared<ReportSink>();
    std::shared_ptr<TestEnvironment> env = std::make_shared<TestEnvironment>();
};

} // namespace

TEST_F(StatisticReportersTest, PlaysAndSearchesReachTheReporters)
{
    auto s = song("tune", "hash-tune");
    s->setDuration(200);
    PlayEndRecorder::songRequested(); // as the engine does when asked for the song
    engine.setCurPlaySongInfo(s);
    state(3, 2);
    engine.position = 30;
    PlayEndRecorder::userPaused(); // as the engine's pause does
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

    // The older loaders' loading overlay is asked for with the loading notices.
    QStringList notices;
    const int listener = 0;
    for (const char* name : {"ADD_NETLOAD_VIEW", "REMOVE_NETLOAD_VIEW"})
        platform::NotificationCenter::defaultCenter()->addObserver(
            QString::fromLatin1(name), &listener, [&](const QString& n, const QVariantMap& info) {
                notices << n + u' ' + info.value(QStringLiteral("object")).toString();
            });
    using Overlay = OlderListReporter::Overlay;
    for (Overlay request : {Overlay::Show, Overlay::ShowMustBe, Overlay::Remove, Overlay::RemoveMustBe})
        OlderListReporter::current()->overlay(request);
    platform::NotificationCenter::defaultCenter()->removeObserver(&listener);
    EXPECT_EQ(notices, (QStringList{"ADD_NETLOAD_VIEW ", "ADD_NETLOAD_VIEW mustbe", "REMOVE_NETLOAD_VIEW ",
                                    "REMOVE_NETLOAD_VIEW mustbe"}));
}

// The play-end record of each song tells when it was asked for (kept through its pauses), whether
// it opened (only a local song that cannot be opened failed), and how long and how often its
// download kept it waiting. The user's pauses and each request give a record of the current
// song, a paused one too; a pause the system forces (state 4 alone) gives none.
TEST_F(StatisticReportersTest, PlayEndRecordsTellTheRequestSuccessAndWaiting)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    DownloadProgress::Received received{0, 1000};
    const auto download = DownloadProgress::instance();
    download->setSource([&] { return received; }, [] {});
    UserActionMgr::shareInstance()->clearAllRecords();
    // As the engine does at each request: the record of the song being left, then the new song
    // becomes current and its download figures start again.
    auto request = [&](const char* name) {
        PlayEndRecorder::songRequested();
        auto asked = song(name, QStringLiteral("hash-%1").arg(QLatin1String(name)));
        asked->setDuration(200);
        engine.setCurPlaySongInfo(asked);
        engine.position = 0;
        received.length = 0;
        download->songRequested(clock->nowSeconds());
        return QStringLiteral("&svar1=%1&").arg(qint64(clock->nowSeconds()) * 1000);
    };
    auto stalled = [&] {
        download->startCacheProgressTimer();
        clock->advance(2400); // twelve ticks without a byte: one stall
        received.length = received.total;
        clock->advance(1000);
        download->stopCacheProgressTimer();
    };

    engine.setCurPlaySongInfo(song("restored")); // the last run's song, never asked for: no record
    const QString lostAsked = request("lost");
    stalled();
    state(21, 17); // the stream failed: an online failure
    clock->advance(5000);
    const QString brokenAsked = request("broken");
    state(0, 8); // a local file that does not open
    clock->advance(1000);
    const QString slowAsked = request("slow");
    stalled();
    state(16, 13);
    engine.position = 3;
    PlayEndRecorder::userPaused();
    state(13, 4);
    clock->advance(10000);
    state(4, 2);
    engine.position = 7;
    state(2, 4); // an output went away: forced, no record
    state(4, 2);
    engine.position = 9;
    PlayEndRecorder::userPaused();
    state(2, 4);
    clock->advance(5000);
    request("next"); // the paused song is left

    const QStringList lines = UserActionMgr::shareInstance()->allRecords();
    ASSERT_EQ(lines.size(), 5);
    struct Expected {
        const char* hash;
        QString asked;
        const char* parts;
    };
    const Expected expected[] = {
        {"&sh=hash-lost&", lostAsked, "&fs=成功&"},
        {"&sh=hash-broken&", brokenAsked, "&fs=失败&"},
        {"&sh=hash-slow&spt=3000&", slowAsked, "&fs=成功&"},
        {"&sh=hash-slow&spt=9000&", slowAsked, "&fs=成功&"},
        {"&sh=hash-slow&spt=9000&", slowAsked, "&fs=成功&"},
    };
    for (int i = 0; i < 5; ++i) {
        const std::string line = lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QLatin1String(expected[i].hash))) << i << " " << line;
        EXPECT_TRUE(lines[i].contains(expected[i].asked)) << "the request, not the first sound: " << line;
        EXPECT_TRUE(lines[i].contains(QString::fromUtf8(expected[i].parts))) << line;
    }
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&pbt=2000&pbc=1&"))) << "an online failure keeps its waiting";
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&spt=200000&"))) << "left after 8 s without a sound: whole";
    EXPECT_TRUE(lines[1].contains(QStringLiteral("&spt=0&"))) << "left after 1 s without a sound";
    EXPECT_TRUE(lines[2].contains(QStringLiteral("&pbt=2000&pbc=1&"))) << lines[2].toStdString();
    DownloadProgress::reset();
    platform::Clock::setInstance(nullptr);
}

// The start-up makes the traffic counter the download paths count into, and gives the cloud lists
// their monitor: a song added to a cloud list is reported as event 20.
TEST_F(StatisticReportersTest, TheTrafficCounterAndTheCloudListsMonitorAreMadeAtStartUp)
{
    EXPECT_TRUE(platform::Singleton<FlowStatisticMgr>::current());
    std::function<void(int, int, int)> send;
    CloudMusicMenguData::CloudMusicMenu()->editHooks([&send](CloudListHooks& hooks) { send = hooks.sendMonitor; });
    ASSERT_TRUE(send) << "the cloud lists' monitor hook";
    // The monitor of this test's service, not one an earlier test left.
    RealtimeMonitor::resetInstance();
    RealtimeMonitor::realtimeMonitor();
    send(20, 1, 1);
    std::string query;
    ASSERT_TRUE(processEventsUntil([&] {
        for (const auto& report : sink->reportsTo(StatisticConfig::kMonitorPath))
            if (report.query.find("&type=20&") != std::string::npos)
                query = report.query;
        return !query.empty();
    }));
    EXPECT_NE(query.find("&state=1&"), std::string::npos) << query;

    StatisticReporters::uninstall();
    EXPECT_FALSE(platform::Singleton<FlowStatisticMgr>::current());
    CloudMusicMenguData::CloudMusicMenu()->editHooks([&send](CloudListHooks& hooks) { send = hooks.sendMonitor; });
    EXPECT_FALSE(send);
    StatisticReporters::install();
    ASSERT_TRUE(processEventsUntil([] { return StatisticReporters::started(); }));
}

// The application info is made at start-up, before the automatic login, so it hears that login.
TEST_F(StatisticReportersTest, TheApplicationInfoHearsALoginFromStartUp)
{
    StatisticReporters::uninstall();
    AppCommonInfo::resetInstance();
    StatisticReporters::install();
    ASSERT_TRUE(processEventsUntil([] { return StatisticReporters::started(); }));
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("user_login"));
    const auto info = platform::Singleton<AppCommonInfo>::current();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isUserLogin());
    AppCommonInfo::resetInstance();
}

// The client identity's play counts and the offline switch's action counter sit below the
// statistics and reach them only through what the start-up installs; without it they read
// nothing and count nothing.
TEST_F(StatisticReportersTest, TheClientIdentityAndTheOfflineSwitchReachTheStatisticsOnlyOnceInstalled)
{
    const auto play = PlayStatisticMgr::current();
    ASSERT_TRUE(play);
    play->setPlaySongCount(7);
    play->setLocalPlaySongCount(3);
    play->setCompletePlaySongCount(5);
    play->setTotalPlayTime(321.5);
    EXPECT_EQ(StatisticInfo::playNum(), 7);
    EXPECT_EQ(StatisticInfo::localPlayNum(), 3);
    EXPECT_EQ(StatisticInfo::completePlayNum(), 5);
    EXPECT_DOUBLE_EQ(StatisticInfo::playTotalTime(), 321.5);

    // The network allowed again off Wi-Fi (no wide network here) counts action 260.
    OfflineMgr::resetInstance();
    const auto offline = OfflineMgr::shareOfflineMgr();
    const auto switchOn = [] {
        platform::NotificationCenter::defaultCenter()->post("offline_mode_changed", {{"object", true}});
    };
    const int before = UserActionStatistic::userActionStatistic()->times(260);
    switchOn();
    EXPECT_EQ(UserActionStatistic::userActionStatistic()->times(260), before + 1);

    StatisticReporters::uninstall();
    EXPECT_EQ(StatisticInfo::playNum(), 0);
    const int afterUninstall = UserActionStatistic::userActionStatistic()->times(260);
    switchOn();
    EXPECT_EQ(UserActionStatistic::userActionStatistic()->times(260), afterUninstall);
    OfflineMgr::resetInstance();
    StatisticReporters::install();
    ASSERT_TRUE(processEventsUntil([] { return StatisticReporters::started(); }));
}

// Songs handed to the download manager as a batch are logged as a download.
TEST_F(StatisticReportersTest, ABatchHandedToTheDownloadManagerIsLogged)
{
    DownloadMgr::downloadMgr()->setIsWaitingCache(true);
    DownloadMgr::downloadMgr()->addBatchDownTask({});
    DownloadMgr::resetInstance();
    const QStringList lines = UserActionMgr::shareInstance()->allRecords();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&a=1015&b=下载&r=单曲快捷操作"))) << lines[0].toStdString();
}
