#include "HomeFixture.h"
#include "support/SettleWork.h"

#include "catalogue/BannerExtraInfo.h"
#include "catalogue/BannerImagesRespond.h"
#include "catalogue/BannerInfo.h"
#include "screens/home/BannerCarousel.h"
#include "screens/home/HDBannerView.h"
#include "screens/home/HDRadioView.h"
#include "screens/singer/HDSingerTabView.h"
#include "screens/singer/HDSingerTableView.h"
#include "settings/ServiceRoutes.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticMgr.h"
#include "statistic/VivirMonitor.h"

#include <QUrlQuery>

// What the library home, its banner and the singer table report: the demo service serves the
// catalogue and takes the reports, as it does for the running application.
class HomeStatistics : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        serveDemo();
        QByteArray entries;
        for (const auto& [key, path] : ReportSink::configuredPaths())
            entries += QByteArray::fromStdString("<" + key + ">") + ServiceHost::url(QString::fromStdString(path)).toUtf8()
                + QByteArray::fromStdString("</" + key + ">");
        for (const auto& [key, value] : ReportSink::configuredValues())
            entries += QByteArray::fromStdString("<" + key + ">" + value + "</" + key + ">");
        ASSERT_TRUE(ServiceRoutes::writeFile(ConfigProtocol::GetCDNConfigPath(), ServiceRoutes::document(1, entries)));
        CdnProtocol::reset();
        MXConfigure::ShareConfigure()->setChinaUserFlag(1);
        resetStatistics();
        StatisticMgr::statisticMgr()->tokenStatiInterface("<counter><a>1</a></counter>");
    }
    void TearDown() override
    {
        settleWork();
        resetStatistics();
        HomeScreenTest::TearDown();
    }
    static void resetStatistics()
    {
        VivirMonitor::resetInstance();
        RealtimeMonitor::resetInstance();
        StatisticMgr::resetInstance();
    }

    // The states of the monitor's list events (type 22), in the order they came.
    QStringList listEvents() const
    {
        QStringList states;
        for (const auto& r : demo->reports().reportsTo("/Mobile/MobileStat.aspx")) {
            const QUrlQuery q(QString::fromStdString(r.query));
            if (q.queryItemValue(QStringLiteral("type")) == QLatin1String("22"))
                states.append(q.queryItemValue(QStringLiteral("state")));
        }
        return states;
    }
    bool waitForListEvents(int n)
    {
        return processEventsUntil([&] { return listEvents().size() >= n; });
    }
    // Lets reports that should not come have their chance.
    void settleReports() { ASSERT_TRUE(settleWork()) << "work still running"; }
};

// The five parts of the home loaded: one success event for the whole home. A tap on a banner
// that opens a list sets the page class and reports the click with the list's name.
TEST_F(HomeStatistics, HomeLoadOnceAndBannerClick)
{
    auto vivir = std::make_shared<HDVivIrViewController>();
    page = vivir;
    root()->addSubview(vivir->view());
    advance(100);
    advance(500);
    ASSERT_TRUE(waitForListEvents(1));
    settleReports();
    EXPECT_EQ(listEvents(), QStringList{QStringLiteral("1")}) << "one report for the home";
    EXPECT_TRUE(VivirMonitor::shareInstance()->checkIfShouldSend()) << "every part said it loaded";

    // A part that fails before the others loaded makes the report a failure.
    VivirMonitor::resetInstance();
    vivir->radioView()->netRadioErr(QStringLiteral("refused"));
    ASSERT_TRUE(waitForListEvents(2));
    EXPECT_EQ(listEvents().last(), QStringLiteral("0"));

    HDBannerView* banner = vivir->bannerView();
    const auto& list = banner->banners()->bannerInfos;
    int opening = -1;
    for (int i = 0; i < list.size() && opening < 0; ++i) {
        if (list.at(i)->action == 1 && list.at(i)->extra)
            opening = i;
    }
    ASSERT_GE(opening, 0) << "the demo has a banner that opens a list";
    banner->carousel()->scrollToItemAtIndex(opening, false);
    HDVivIrViewController::VivIrCanClick = true;
    StatisticMgr::statisticMgr()->setCurPageClass(0);
    banner->didSelectItemAtIndex(opening);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(StatisticMgr::statisticMgr()->curPageClass(), 4);
    ASSERT_TRUE(processEventsUntil([&] { return !demo->reports().reportsTo("/contentclick.php").empty(); }));
    const auto clicks = demo->reports().reportsTo("/contentclick.php");
    ASSERT_EQ(clicks.size(), 1u);
    const QUrlQuery click(QString::fromStdString(clicks[0].body.empty() ? clicks[0].query : clicks[0].body));
    EXPECT_EQ(click.queryItemValue(QStringLiteral("cid")), QStringLiteral("11"));
    EXPECT_EQ(click.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), list.at(opening)->extra->cname);
}

// The singer table reports each list it gets or misses, but only while the network is up.
TEST_F(HomeStatistics, SingerTableReportsItsList)
{
    auto tab = std::make_shared<HDSingerTabView>();
    page = tab;
    root()->addSubview(tab->view());
    advance(500);
    advance(300);
    HDSingerTableView* table = tab->contentController()->tableAt(0);
    ASSERT_TRUE(table && table->singerResponer());
    ASSERT_TRUE(waitForListEvents(1));
    settleReports();
    EXPECT_EQ(listEvents(), QStringList{QStringLiteral("1")});

    struct Case {
        bool online;
        QStringList events;
    };
    const Case cases[] = {
        {false, {QStringLiteral("1")}},
        {true, {QStringLiteral("1"), QStringLiteral("0")}},
    };
    for (const Case& c : cases) {
        setOnline(c.online);
        table->GetNewSingerListDataErrReWithErrString(QStringLiteral("网络请求出错"));
        setOnline(true);
        if (c.events.size() > 1) {
            ASSERT_TRUE(waitForListEvents(int(c.events.size())));
        }
        settleReports();
        EXPECT_EQ(listEvents(), c.events) << c.online;
    }
}
