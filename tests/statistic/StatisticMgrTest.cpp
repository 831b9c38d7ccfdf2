/*
 * Checks which statistics the manager sends, when, and with what text. A report goes from a call
 * on the manager through queued work to the fake service, so the tests wait for the expected
 * reports and then let the queue run dry before claiming that nothing else was sent. Many reports
 * are held by a gate that opens once the manager has read an interface list; a few pass without
 * it. Settings, login source, network state and clock are shared with the code under test, so each
 * test sets them before the call that reads them.
 */
#include "StatisticFixture.h"
#include "support/SettleWork.h"

#include "foundation/NSStringMD5.h"
#include "platform/NotificationCenter.h"

#include <QUrlQuery>

namespace {

class StatisticMgrTest : public StatisticTest {
protected:
    // Makes the manager ready, as an interface list would.
    std::shared_ptr<StatisticMgr> readyMgr()
    {
        auto mgr = StatisticMgr::statisticMgr();
        // The list is written without white space between elements, because text after an end tag
        // would replace the value just read.
        mgr->tokenStatiInterface("<counter><netunhealth>25</netunhealth><other>x</other></counter>");
        return mgr;
    }
    static QString keyPath(const char* key) { return QStringLiteral("/statistic/key/") + QLatin1String(key); }
    std::size_t count(const QString& path) const { return sink->reportsTo(path.toStdString()).size(); }
    // Lets queued jobs reach the service.
    void settle() { ASSERT_TRUE(settleWork()) << "work still running"; }
};

} // namespace

TEST_F(StatisticMgrTest, ClosedGateHoldsTheGatedReportsOnly)
{
    configure();
    auto mgr = StatisticMgr::statisticMgr();
    // The configuration alone does not open the gate; the calls below run with addresses known but
    // no interface list read.
    ASSERT_FALSE(mgr->IsStatiReady());
    mgr->sendInstallInfo();
    mgr->sendStartUsing(1);
    mgr->sendLogin();
    mgr->sendActive();
    EXPECT_FALSE(mgr->sendTodayPlayInfo());
    mgr->sendKeySearch();
    mgr->sendBillListFail(2);
    mgr->sendUerLogin(QStringLiteral("7"));
    // Adds to the current value, as a caller would, so that the check at the end can tell a kept
    // counter from one the closed gate had reset.
    mgr->setRequestDownTotalCount(mgr->requestDownTotalCount() + 3);
    mgr->sendDownFail();

    // Ungated: the MV play report, the version prompt's event and the peer statistics.
    mgr->sendMvActive(true);
    mgr->sendMvActive(false);
    mgr->sendVersionUpdatePopWinStati(false);
    ASSERT_TRUE(waitForReports("/mv.php", 2));
    ASSERT_TRUE(processEventsUntil([&] { return count(keyPath("tno")) == 1; }));
    settle();
    // Two MV reports and one version prompt event make three. The queue is emptied first, so a
    // gated report that slipped through would have been counted.
    EXPECT_EQ(sink->reports().size(), 3u) << "nothing gated went out";
    EXPECT_EQ(mgr->requestDownTotalCount(), 3) << "counters keep growing behind the gate";

    QStringList mvEnds;
    // Takes the last parameter of each body. The two jobs may arrive in either order, so the ends
    // are sorted before they are compared.
    for (const auto& r : sink->reportsTo("/mv.php"))
        mvEnds.append(QString::fromStdString(r.body).section(u'&', -1));
    mvEnds.sort();
    EXPECT_EQ(mvEnds, QStringList({"islocal=0", "islocal=1"}));
    EXPECT_EQ(sink->reportsTo(keyPath("tno").toStdString()).at(0).body,
              "ttype=119&popnum=1&upgradenum=1&refusenum=0&platid=300&ver=1100&nettype=2");
}

TEST_F(StatisticMgrTest, UserActiveOncePerProcessAndOnlyWhenConnected)
{
    // The call without a network must not use up the single report of the process; otherwise the
    // first connected call would send nothing. The second connected call is the one that must stay
    // silent.
    env->connected = false;
    auto mgr = StatisticMgr::statisticMgr();
    mgr->senduserActive();
    env->connected = true;
    mgr->senduserActive();
    mgr->senduserActive();
    ASSERT_TRUE(waitForReports("/MobileStat/ActiveBehaviorStat.aspx"));
    settle();
    const auto reports = sink->reportsTo("/MobileStat/ActiveBehaviorStat.aspx");
    ASSERT_EQ(reports.size(), 1u);
    const QUrlQuery query(QString::fromStdString(reports.at(0).query));
    EXPECT_EQ(query.queryItemValue("versionid"), "1100");
    EXPECT_EQ(query.queryItemValue("machineid"), NSStringMD5::md5(QLatin1String(kDevice)));
    // The signed day comes from the manual clock, as the manager's does, so the check doesn't
    // depend on the real date.
    const QString today = QDateTime::fromMSecsSinceEpoch(clock->nowMs()).toString("yyyyMMdd");
    EXPECT_EQ(query.queryItemValue("md5"), NSStringMD5::md5("glenvartocripsa" + today));
}

TEST_F(StatisticMgrTest, ReadyManagerSendsEventsAndEscapesOutsideText)
{
    configure();
    auto mgr = readyMgr();
    ASSERT_TRUE(mgr->IsStatiReady());
    // The threshold is taken from the netunhealth element of the list. The unknown element is kept
    // as well, which makes two entries.
    EXPECT_FLOAT_EQ(mgr->webSlowThreshhold(), 25.0f);
    EXPECT_EQ(mgr->statiInterfaces().size(), 2);

    mgr->sendBillListFail(2);
    ASSERT_TRUE(processEventsUntil([&] { return count(keyPath("tno")) == 1; }));
    EXPECT_EQ(sink->reportsTo(keyPath("tno").toStdString()).at(0).query,
              "ttype=110&platid=300&nettype=2&flag=2&ver=1100");

    mgr->sendOnlineListClick(11, QStringLiteral("Rock & Roll=1"));
    ASSERT_TRUE(waitForReports("/contentclick.php"));
    const std::string body = sink->reportsTo("/contentclick.php").at(0).body;
    // Unescaped, the ampersand would end the title and the equals sign would start a value of its
    // own, so "Rock & Roll=1" must arrive as one encoded parameter.
    EXPECT_NE(body.find("&cid=11&title=Rock%20%26%20Roll%3D1"), std::string::npos) << body;

    // Three downloads of which one was slow give total=3 and freq=1. Both counters return to zero
    // once they are handed to the report, so the next one starts afresh.
    mgr->setWebDownWifiCount(3);
    mgr->setWebSlowWifiCount(1);
    mgr->sendPerformance();
    ASSERT_TRUE(waitForReports("/performance.php"));
    EXPECT_EQ(mgr->webDownWifiCount(), 0);
    EXPECT_EQ(mgr->webSlowWifiCount(), 0);
    const QUrlQuery perf(QString::fromStdString(sink->reportsTo("/performance.php").at(0).query));
    EXPECT_EQ(perf.queryItemValue("cid"), "1");
    EXPECT_EQ(perf.queryItemValue("freq"), "1");
    EXPECT_EQ(perf.queryItemValue("total"), "3");
    EXPECT_EQ(perf.queryItemValue("nettype"), "2");
    settle();
    EXPECT_EQ(count("/performance.php"), 1u) << "pairs without a total send nothing";
}

TEST_F(StatisticMgrTest, CatchUpSendsInstallAndStartOnce)
{
    configure();
    auto mgr = readyMgr();
    // Supplies the logged-in user whose id, 77, must appear in the login event; the fixture
    // removes the source again afterwards.
    StatisticUser::setSource([] {
        StatisticUser user;
        user.userID = QStringLiteral("77");
        user.isLogin = true;
        return user;
    });
    // The earlier process's plays are reported and zeroed, and so are this process's counts; the
    // play clock goes on from where it started.
    ConfigProtocol::setPlayNum(4);
    const auto play = PlayStatisticMgr::shareInstance();
    play->setPlaySongCount(2);
    const auto progress = [](double position) {
        platform::NotificationCenter::defaultCenter()->post("PLAY_PROGRSS", {{"CurDuration", position}});
    };
    // Progress starts the clock at 0 s and the report comes at 5 s. It zeroes the shown time but
    // not the start, so the next progress at 10 s gives 10 seconds and not 5.
    progress(1);
    clock->advance(5000);
    mgr->sendStatiWhenGotInterface();
    EXPECT_EQ(ConfigProtocol::playNum(), 0);
    EXPECT_EQ(play->playSongCount(), 0);
    EXPECT_EQ(play->totalPlayTime(), 0.0);
    clock->advance(5000);
    progress(2);
    EXPECT_DOUBLE_EQ(play->totalPlayTime(), 10.0);
    // These reports are queued separately and may arrive in any order, so each is awaited by its
    // count and not by its position.
    ASSERT_TRUE(processEventsUntil([&] { return count(keyPath("playago")) == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return count(keyPath("install")) == 1 && count(keyPath("use")) == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return count(keyPath("login")) == 1 && count(keyPath("tno")) == 1; }));
    EXPECT_TRUE(StatisticMgr::alreadySentLoginSuccess());
    EXPECT_NE(sink->reportsTo(keyPath("tno").toStdString()).at(0).query.find("ttype=100&uid=77&"), std::string::npos);
    // The install reply "ok" (any case) updates the bookkeeping on the main thread.
    ASSERT_TRUE(processEventsUntil([] { return ConfigProtocol::installVersion() == QLatin1String("1100"); }));
    // The reply is handled on the main thread after the report has reached the sink, so the
    // version is awaited first; the dates are read once it is there.
    EXPECT_EQ(ConfigProtocol::installDateAndUpdateDate().size(), 2);
    // The daily user count and the user-life hand-off follow the start of use.
    ASSERT_TRUE(waitForReports("/mobilestat/usercount.aspx"));
    ASSERT_TRUE(waitForReports("/lifecycle/servertime.aspx"));
}

TEST_F(StatisticMgrTest, SamplesAndOnlineSongs)
{
    auto mgr = StatisticMgr::statisticMgr();
    // The same song twice in a row counts once, and a buffering stop for u2, which is not the
    // current song, is ignored. After u1 has stopped for buffering, adding it again counts as a
    // new play, giving 2 plays and 1 pause.
    mgr->addOnlinePlaySong("u1");
    mgr->addOnlinePlaySong("u1");
    mgr->onlineSongStopForBuffering("u2");
    EXPECT_EQ(mgr->onlinePlaySongCount(), 1);
    EXPECT_EQ(mgr->onlinePlaySongPauseForBufferCount(), 0);
    mgr->onlineSongStopForBuffering("u1");
    mgr->addOnlinePlaySong("u1");
    EXPECT_EQ(mgr->onlinePlaySongCount(), 2);
    EXPECT_EQ(mgr->onlinePlaySongPauseForBufferCount(), 1);

    // The two stores treat a repeated key differently: the download speed keeps the first value,
    // 1.0, while the buffering cost keeps the latest, 2.0.
    mgr->addDownloadSpeedInfo({"p", 1.0});
    mgr->addDownloadSpeedInfo({"p", 2.0});
    EXPECT_EQ(mgr->downloadSpeedInfo("p").at(1).toDouble(), 1.0);
    mgr->addFirstBufferingCostInfo({"s", 1.0});
    mgr->addFirstBufferingCostInfo({"s", 2.0});
    EXPECT_EQ(mgr->firstBufferingCostInfo("s").at(1).toDouble(), 2.0);

    // Without a configuration the peer statistics fall back to the built-in address.
    mgr->sendP2pStatistic(1, 2, 3, 4, 5, 6, 7);
    ASSERT_TRUE(waitForReports("/tno.php"));
    EXPECT_NE(sink->reportsTo("/tno.php").at(0).body.find("&avgp2p=1&avgp2s=2"), std::string::npos);
}

TEST(StatisticInterfaceList, WhitespaceAfterAnEndTagReplacesTheValue)
{
    // Made directly and not through the singleton, since parsing needs neither the service nor a
    // configuration.
    auto mgr = std::make_shared<StatisticMgr>();
    mgr->tokenStatiInterface("<r><counter>\n<netunhealth>25</netunhealth>\n</counter></r>");
    // The line break after the closing netunhealth tag overwrites the 25 read before it. Text that
    // isn't XML then leaves the list empty instead of keeping the earlier entries.
    EXPECT_EQ(mgr->statiInterfaces().value("netunhealth"), "\n");
    mgr->tokenStatiInterface("not xml");
    EXPECT_TRUE(mgr->statiInterfaces().isEmpty());
}
