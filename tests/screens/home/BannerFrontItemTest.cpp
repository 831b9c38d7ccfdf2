/*
 * Checks which banner a home banner view reports as its front one, and where the carousel places
 * an item at a given offset. For each case a scripted service gives the banner list, a new view
 * loads it, and the carousel is turned to an item before the view is asked for its banner. The
 * placement checks at the end call static functions and need no loaded list.
 */
#include "HomeFixture.h"

#include "catalogue/BannerInfo.h"
#include "screens/home/BannerCarousel.h"
#include "screens/home/HDBannerView.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "support/FakeService.h"

#include <QVector3D>

using BannerFrontItem = HomeScreenTest;

// The banner of the front item follows the carousel, and there is none without a good list.
TEST_F(BannerFrontItem, TheFrontItemsBannerAndTheItemPlacement)
{
    FakeService service;
    service.route("GET", QStringLiteral("/check/isCn"), FakeService::Reply::json(R"({"status":1,"flag":"1"})"));
    ServiceHost::setOverride(service.baseUrl());
    QByteArray list = R"({"status":1,"error":"","recordcount":3,"data":[)";
    for (int i = 0; i < 3; ++i)
        list += (i ? "," : "") + QStringLiteral(R"({"action":2,"bannerurl":"/b%1.png","description":"b%1"})").arg(i).toUtf8();
    list += "]}";
    const struct {
        const char* name;
        QByteArray reply;
        int front;
        const char* banner;
    } cases[] = {
        {"a good list, first item", list, 0, "b0"},
        {"a good list, turned on", list, 2, "b2"},
        {"past the list's three banners", list, 4, nullptr},
        {"a list the service refused", R"({"status":0,"data":[]})", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the view exists, so that the request this view makes gets this case's reply.
        service.route("GET", QStringLiteral("/new/app/i/tool.php"), FakeService::Reply::json(c.reply));
        auto banner = std::make_shared<HDBannerView>(QStringLiteral("Banner"));
        EXPECT_EQ(banner->getCurrentBannerInfo(), nullptr) << "before the list";
        root()->addSubview(banner->view());
        advance(300);
        // Without animation the index holds at once for the next line. Index 4 lies past banners 0
        // to 2 and must give null, not the last banner.
        banner->carousel()->scrollToItemAtIndex(c.front, false);
        const auto info = banner->getCurrentBannerInfo();
        if (c.banner) {
            ASSERT_TRUE(info);
            EXPECT_EQ(info->description, QString::fromLatin1(c.banner));
        } else {
            EXPECT_EQ(info, nullptr);
        }
        banner->view()->removeFromSuperview();
    }

    const qreal width = HDBannerView::carouselItemWidth();
    EXPECT_EQ(width, MubixHDRootViewController::isScreenPortrait() ? 200 : 500);
    EXPECT_EQ(HDBannerView::itemTransformForOffset(0, QMatrix4x4()), QMatrix4x4());
    // Mapping the origin leaves the pure shift: at width 500, ten steps give x = 5000 and z = 0,
    // as the quarter turn swings the depth onto x.
    const QVector3D moved = HDBannerView::itemTransformForOffset(10, QMatrix4x4()).map(QVector3D(0, 0, 0));
    // A twentieth of a half turn a step: after ten, pi/2 about the vertical axis, then 10 widths deep.
    EXPECT_NEAR(moved.x(), 10 * width, 1e-3);
    EXPECT_NEAR(moved.z(), 0, 1e-3);
}
