#include "ShareScreenFixture.h"

#include "screens/share/ActivityViewController.h"
#include "screens/share/HDPushNotificationHandler.h"
#include "screens/shell/MubixHDSettingView.h"
#include "settings/CdnProtocol.h"
#include "ui/Button.h"
#include "ui/Label.h"

using SettingsActivity = ShareScreenTest;

TEST_F(SettingsActivity, TheActivityRowOpensTheCurrentActivityOverTheRoot)
{
    useDemoService();
    ShellService::loadConfiguration();
    ASSERT_EQ(CdnProtocol::cndprotocol()->getValueForKey("enableactivity"), QStringLiteral("1"));

    // The search page's activity page lies open under the menu: the menu's page replaces it.
    ActivityPages::open(QStringLiteral("http://a/search"), QString(), ActivityPages::kSearchTag, false);
    MubixHDSettingView menu(QStringLiteral("设置"), root());
    menu.showView();
    clock->advance(1000);
    ASSERT_EQ(menu.items().size(), 5);
    ASSERT_TRUE(processEventsUntil([&] { return !menu.activityURL().isEmpty(); }));
    tap(menu.items().at(0)->convertPoint(QPointF(137, 25), nullptr));
    ASSERT_EQ(pagesOnRoot().size(), 1);
    EXPECT_EQ(pagesOnRoot().constFirst()->tag(), ActivityPages::kSettingsTag);
    const auto page = ActivityPages::pageOf(ActivityPages::kSettingsTag);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("活动广场"));
    EXPECT_EQ(browser->opened().constLast(), demoBase + QStringLiteral("/activity/index.html"));
    EXPECT_TRUE(menu.view()->superview()) << "the menu stays under the page";

    // The page's close button closes the page and the menu under it.
    ui::Button* close = page->closeButton();
    tap(close->convertPoint(close->bounds().center(), nullptr));
    EXPECT_TRUE(pagesOnRoot().isEmpty());
    EXPECT_EQ(menu.view()->superview(), nullptr) << "the menu went with its page";

    // A push message's page closes the activity page, and the menu under it goes too: left open,
    // it would lie over the root screen once the pushed page is closed.
    menu.showView();
    tap(menu.items().at(0)->convertPoint(QPointF(137, 25), nullptr));
    ASSERT_EQ(pagesOnRoot().size(), 1);
    HDPushNotificationHandler::pushHandler()->handlePushInfo(
        {{"mubix", QVariantMap{{"url", QStringLiteral("http://a/push")}, {"title", QStringLiteral("活动")}}}});
    ASSERT_EQ(pagesOnRoot().size(), 1);
    EXPECT_EQ(pagesOnRoot().constFirst()->tag(), ActivityPages::kPushTag);
    EXPECT_EQ(menu.view()->superview(), nullptr) << "the menu went with the page the push closed";
    HDPushNotificationHandler::resetInstance();
}
