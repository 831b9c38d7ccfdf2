#include "ShareScreenFixture.h"
#include "StandInSharedMemory.h"

#include "commonview/HDTipsView.h"
#include "commonview/NetErroViewBase.h"
#include "screens/share/ActivityViewController.h"
#include "screens/share/ActivityWebView.h"
#include "screens/shell/AppTips.h"
#include "support/SetVariable.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

using ActivityPage = ShareScreenTest;

TEST_F(ActivityPage, OpensOverTheRootWithItsBarsAndHandsThePageToTheBrowser)
{
    const auto page = ActivityPages::open(QStringLiteral("https://example.org/a"), QStringLiteral("活动"),
                                          ActivityPages::kSettingsTag);
    ASSERT_TRUE(page);
    EXPECT_EQ(pagesOnRoot(), QList<ui::View*>{page->view()});
    EXPECT_EQ(page->view()->frame(), root()->bounds());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("活动"));
    EXPECT_EQ(page->titleLabel()->frame(), QRectF(52, 0, root()->width() - 100, 46));
    EXPECT_EQ(page->closeButton()->frame(), QRectF(root()->width() - 50, 0, 46, 46));
    EXPECT_EQ(page->refreshButton()->frame(), QRectF(root()->width() - 75, 0, 75, 61));
    EXPECT_EQ(browser->opened(), QStringList{QStringLiteral("https://example.org/a")});
    // First load, no history: both arrows are off; the loading tip has gone.
    EXPECT_FALSE(page->backButton()->isUserInteractionEnabled());
    EXPECT_FALSE(page->nextButton()->isUserInteractionEnabled());
    EXPECT_TRUE(page->refreshButton()->isUserInteractionEnabled());
    EXPECT_FALSE(page->tipsView());
    render(QStringLiteral("activity_page"));

    tap(centreOf(page->closeButton()));
    EXPECT_TRUE(pagesOnRoot().isEmpty());
}

TEST_F(ActivityPage, ALinkTakenBecomesTheAddressTheCopyButtonCopies)
{
    const auto page = ActivityPages::open(QStringLiteral("http://example.org/1"), QString(), ActivityPages::kSearchTag);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->shouldStartLoad(QString()));
    EXPECT_TRUE(page->shouldStartLoad(QStringLiteral("http://example.org/1")));
    EXPECT_FALSE(page->shouldStartLoad(QStringLiteral("http://example.org/2")));
    EXPECT_EQ(page->activityURL(), QStringLiteral("http://example.org/2"));
    tap(centreOf(page->copyButton()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://example.org/2"));
    EXPECT_TRUE(page->backButton()->isUserInteractionEnabled());
    tap(centreOf(page->backButton()));
    EXPECT_EQ(browser->opened().constLast(), QStringLiteral("http://example.org/1"));
    EXPECT_TRUE(page->nextButton()->isUserInteractionEnabled());
}

// No browser took the page: the area says so (not a network failure), and refresh tries again.
TEST_F(ActivityPage, ARefusedHandOverSaysSoAndRefreshTriesAgain)
{
    browser->refuse = true;
    const auto page = ActivityPages::open(QStringLiteral("http://example.org/x"), QString(), ActivityPages::kPushTag);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->errorView());
    EXPECT_TRUE(page->addressLabel()->text().startsWith(QStringLiteral("没有可用的浏览器")));
    tap(centreOf(page->refreshButton()));
    EXPECT_FALSE(page->errorView());
    EXPECT_EQ(browser->opened().size(), 2);
    EXPECT_TRUE(page->refreshButton()->isUserInteractionEnabled());
    render(QStringLiteral("activity_page_failed"));
}

// Whoever hands a page to a browser that is not there (a banner, the search page's activity), the
// window says so in its tip bubble for three seconds.
TEST_F(ActivityPage, WhenNoBrowserTakesAPageTheTipBubbleSaysSo)
{
    AppTips tips([this] { return root(); });
    ActivityPages::install([&tips] { return &tips; });
    const auto shown = [&] { return tips.loadingTip() && tips.loadingTip()->superview() == root(); };
    EXPECT_TRUE(platform::UrlOpener::open(QStringLiteral("https://example.org/banner")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown());

    browser->refuse = true;
    EXPECT_FALSE(platform::UrlOpener::open(QStringLiteral("https://example.org/banner")));
    ASSERT_TRUE(processEventsUntil(shown));
    EXPECT_EQ(tips.loadingTip()->tipContent(), QStringLiteral("没有可用的浏览器，无法打开网页"));
    clock->advance(ActivityPages::kNoBrowserTipMs - 1);
    EXPECT_TRUE(shown());
    clock->advance(1);
    EXPECT_FALSE(shown());
    ActivityPages::uninstall();
}

TEST_F(ActivityPage, OnlyWebAddressesOpen)
{
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "mubix://x", "", "ftp://h/f"}) {
        EXPECT_FALSE(ActivityPages::open(QLatin1String(address), QString(), ActivityPages::kPushTag)) << address;
    }
    EXPECT_TRUE(pagesOnRoot().isEmpty());
    EXPECT_TRUE(browser->opened().isEmpty());
}

TEST_F(ActivityPage, TheSearchPageLeavesOtherPagesOpenTheOthersCloseThem)
{
    ActivityPages::open(QStringLiteral("http://a/1"), QString(), ActivityPages::kSettingsTag);
    ActivityPages::open(QStringLiteral("http://a/2"), QString(), ActivityPages::kSearchTag, false);
    EXPECT_EQ(pagesOnRoot().size(), 2);
    ActivityPages::open(QStringLiteral("http://a/3"), QString(), ActivityPages::kSettingsTag);
    ASSERT_EQ(pagesOnRoot().size(), 1);
    EXPECT_EQ(pagesOnRoot().constFirst()->tag(), ActivityPages::kSettingsTag);
}

// Where the web engine could not make its shared memory (here a read-only folder standing in for
// /dev/shm) it would end the whole process at its first page: the engine is not loaded, and the
// page says why in the window, neither blaming the network nor handing the page to a browser that
// would meet the same. Refresh asks again, and says so again while nothing has changed.
TEST_F(ActivityPage, WhereTheWebEngineCannotRunThePageSaysWhyAndLoadsNoEngine)
{
    StandInSharedMemory shm(home->file(QStringLiteral("shm")),
                            "ActivityPage.WhereTheWebEngineCannotRunThePageSaysWhyAndLoadsNoEngine");
    if (!shm.mounted())
        return;
    platform::WebView::setFactory({}); // the plugin's road

    const auto page = ActivityPages::open(QStringLiteral("https://example.org/a"), QStringLiteral("活动"),
                                          ActivityPages::kSettingsTag);
    ASSERT_TRUE(page);
    const QString readOnly = QStringLiteral("系统共享内存（/dev/shm）只能读取：网页无法显示，歌曲照常播放");
    for (const bool refreshed : {false, true}) {
        SCOPED_TRACE(refreshed ? "refreshed" : "opened");
        if (refreshed)
            tap(centreOf(page->refreshButton()));
        EXPECT_FALSE(page->webView()->showsInWindow());
        EXPECT_EQ(page->webView()->engineProblem(), platform::WebView::EngineProblem::SharedMemoryReadOnly);
        EXPECT_EQ(page->addressLabel()->text(), readOnly);
        EXPECT_FALSE(page->errorView());
        EXPECT_FALSE(page->tipsView());
        EXPECT_TRUE(page->refreshButton()->isUserInteractionEnabled());
        EXPECT_TRUE(browser->opened().isEmpty());
    }
    render(QStringLiteral("activity_page_without_engine"));
}

// Where the web engine's helper process is not installed, the engine would end the whole process
// at its first page: it is not loaded, and the page says so.
TEST_F(ActivityPage, WhereTheWebEngineIsNotInstalledThePageSaysSo)
{
    SetVariable helper("QTWEBENGINEPROCESS_PATH",
                       QFile::encodeName(home->file(QStringLiteral("none/QtWebEngineProcess"))));
    platform::WebView::setFactory({}); // the plugin's road
    const auto page = ActivityPages::open(QStringLiteral("https://example.org/a"), QString(), ActivityPages::kPushTag);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->webView()->showsInWindow());
    EXPECT_EQ(page->addressLabel()->text(),
              QStringLiteral("网页组件（Qt WebEngine）未完整安装：网页无法显示，歌曲照常播放"));
    EXPECT_TRUE(browser->opened().isEmpty());
}
