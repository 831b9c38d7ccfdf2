#include "ShareScreenFixture.h"
#include "StandInSharedMemory.h"

#include "commonview/NavigationBar.h"
#include "commonview/NavigationItem.h"
#include "commonview/BarButtonItem.h"
#include "commonview/NetErroViewBase.h"
#include "commonview/Toolbar.h"
#include "commonview/WidgetArtwork.h"
#include "screens/share/ActivityViewController.h"
#include "screens/share/ActivityWebView.h"
#include "screens/shell/TipBubbleView.h"
#include "share/SinaWeibo.h"
#include "platform/WebView.h"
#include "support/FakeService.h"
#include "support/LogCapture.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NativeViewHost.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QUrlQuery>
#include <QWindow>
#include <QWidget>

#include <functional>

#include <cstdio>
#include <cstdlib>
#include <future>

// Pages in the window through the web engine plugin, offscreen, against loopback pages.
class InWindowPage : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        platform::WebView::setFactory({}); // the plugin
        FakeService::Reply a;
        a.contentType = "text/html; charset=utf-8";
        // The page is one link to the next, over all of it.
        a.body = "<html><head><title>A</title></head><body style='margin:0'><a href='/b' style='display:block;"
                 "height:100vh;background:#c03030'>page a</a></body></html>";
        service.route("GET", "/a", a);
        FakeService::Reply b = a;
        b.body = "<html><head><title>B</title></head><body style='background:#3030c0'>page b</body></html>";
        service.route("GET", "/b", b);
    }
    static bool loaded(const std::shared_ptr<ActivityViewController>& page, const QString& path)
    {
        return !page->tipsView() && page->webView()->currentUrl().endsWith(path);
    }
    // Records what the page tells of its loads from now on. The address the engine names can
    // change before its load has finished, so waiting for it alone would run ahead of the page.
    void follow(const std::shared_ptr<ActivityViewController>& page)
    {
        ActivityWebView* web = page->webView();
        QObject::connect(web, &ActivityWebView::didStartLoad, &watch, [this] { ++starts; });
        QObject::connect(web, &ActivityWebView::didFinishLoad, &watch,
                         [this, web] { finishedAt << web->currentUrl(); });
        QObject::connect(web, &ActivityWebView::didFailLoad, &watch, [this] { ++failures; });
    }
    // The engine's view of the page: in a window of its own over the widget the host places.
    static QWidget* pageView(ui::NativeViewHost* host)
    {
        return host->widget()->findChild<QWidget*>(QStringLiteral("webPage"));
    }
    // Whether the page's picture shows colour at the foot of the web area (once drawn).
    static bool shows(ui::NativeViewHost* host, const QColor& colour)
    {
        const QImage shown = pageView(host)->grab().toImage();
        return !shown.isNull() && QColor(shown.pixel(shown.width() / 2, shown.height() - 5)) == colour;
    }
    // The user's tap in the middle of the page, on the web engine's own widget.
    static void tapPage(ui::NativeViewHost* host)
    {
        QWidget* view = pageView(host);
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                     std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
    }
    // Taps the page until done holds, a few seconds apart, within boundMs: a page shown again from
    // the history can take a while on a busy machine before its links take a tap.
    static bool tapPageUntil(ui::NativeViewHost* host, const std::function<bool()>& done, int boundMs)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            tapPage(host);
            if (processEventsUntil(done, 3000))
                return true;
        } while (waited.elapsed() < boundMs);
        return false;
    }
    // Whether the latest load the page finished was of path.
    bool finishedLoading(const QString& path) const
    {
        return !finishedAt.isEmpty() && finishedAt.last() == service.url(path);
    }
    // Where the native page lies in the window's viewport, from the web area's frame.
    QRect expectedGeometry(const std::shared_ptr<ActivityViewController>& page) const
    {
        const QRectF area = page->webView()->host()->convertRect(page->webView()->host()->bounds(), nullptr);
        return window->mapFromScene(area).boundingRect();
    }

    FakeService service;
    int starts = 0;
    QStringList finishedAt;
    int failures = 0;
    QObject watch; // goes first, taking the recorders above with it
};

TEST_F(InWindowPage, AnActivityPageShowsInPlaceAndKeepsItsHistory)
{
    const auto page = ActivityPages::open(service.url(QStringLiteral("/a")), QStringLiteral("活动"),
                                          ActivityPages::kSettingsTag);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->webView()->showsInWindow());
    follow(page);
    ui::NativeViewHost* host = page->webView()->host();
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/a")); }, 60000));
    ASSERT_TRUE(processEventsUntil([&] { return shows(host, QColor(0xc0, 0x30, 0x30)); }, 30000));
    // Drawn by the software scene: through the display's OpenGL the page stayed black on a 16-bit
    // X screen.
    int scenes = 0;
    for (QWindow* w : QGuiApplication::allWindows())
        if (auto* scene = qobject_cast<QQuickWindow*>(w); scene && scene->rendererInterface()) {
            ++scenes;
            EXPECT_EQ(scene->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        }
    EXPECT_GT(scenes, 0);
    // The link the user takes becomes the page's address; no load on the way is told as failed.
    tapPage(host);
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/b")); }, 60000));
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(page->tipsView());
    EXPECT_TRUE(browser->opened().isEmpty());
    EXPECT_EQ(page->activityURL(), service.url(QStringLiteral("/b")));
    EXPECT_EQ(host->widgetGeometry(), expectedGeometry(page));
    EXPECT_EQ(host->widgetGeometry().top(), window->mapFromScene(QPointF(0, 46)).y());
    EXPECT_TRUE(page->backButton()->isUserInteractionEnabled());
    EXPECT_FALSE(page->nextButton()->isUserInteractionEnabled());
    tap(centreOf(page->copyButton()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), service.url(QStringLiteral("/b")));

    // The page's picture is the loopback page's, in the window's web area.
    EXPECT_TRUE(processEventsUntil([&] { return shows(host, QColor(0x30, 0x30, 0xc0)); }, 30000));

    tap(centreOf(page->backButton()));
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/a")); }, 60000));
    EXPECT_TRUE(page->nextButton()->isUserInteractionEnabled());
    EXPECT_EQ(failures, 0);

    // Closing the page takes its native view off the window.
    tap(centreOf(page->closeButton()));
    EXPECT_FALSE(host->widget() && host->widget()->isVisible());
}

// A page opened while the web engine could not run (its shared memory read-only) shows in the window
// once the user refreshes it with the shared memory writable again: the address it was opened at.
TEST_F(InWindowPage, APageOpenedWithoutTheEngineShowsInPlaceOnceRefreshFindsItsSharedMemory)
{
    StandInSharedMemory shm(home->file(QStringLiteral("shm")),
                            "InWindowPage.APageOpenedWithoutTheEngineShowsInPlaceOnceRefreshFindsItsSharedMemory");
    if (!shm.mounted())
        return;
    const auto page = ActivityPages::open(service.url(QStringLiteral("/a")), QStringLiteral("活动"),
                                          ActivityPages::kSettingsTag);
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->webView()->showsInWindow());
    ASSERT_FALSE(page->addressLabel()->text().isEmpty());

    shm.setWritable(true);
    tap(centreOf(page->refreshButton()));
    ASSERT_TRUE(page->webView()->showsInWindow());
    follow(page);
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/a")); }, 60000));
    EXPECT_TRUE(processEventsUntil([&] { return shows(page->webView()->host(), QColor(0xc0, 0x30, 0x30)); }, 30000));
    EXPECT_TRUE(page->addressLabel()->text().isEmpty());
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(browser->opened().isEmpty());
    tap(centreOf(page->closeButton()));
}

// The page's engine draws through OpenGL: it shows in a window of its own over the web area, so
// the application's window is never made anew for it (that left the whole window black until the
// engine had started and drawn). While a slow page loads, the window shows the page's bars and
// its loading box; then the page lies over the web area, and goes with the page.
TEST_F(InWindowPage, ASlowPageLoadsOverTheWindowWithoutRemakingIt)
{
    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    FakeService::Reply slow;
    slow.contentType = "text/html; charset=utf-8";
    slow.body = "<html><body style='background:#30c030'>slow</body></html>";
    service.route("GET", "/slow", [answered, slow](const FakeService::Request&) {
        answered.wait();
        return slow;
    });
    const WId before = window->winId();
    QWindow* handle = window->windowHandle();
    const auto page = ActivityPages::open(service.url(QStringLiteral("/slow")), QStringLiteral("活动"),
                                          ActivityPages::kPushTag);
    ASSERT_TRUE(page);
    follow(page);
    ASSERT_TRUE(processEventsUntil([&] { return starts > 0; }, 60000));
    EXPECT_TRUE(page->tipsView() && page->tipsView()->superview()) << "the loading box shows";
    EXPECT_TRUE(page->titleBar()->superview() && page->bottomBar()->superview());
    ui::NativeViewHost* host = page->webView()->host();
    ASSERT_TRUE(pageView(host));
    EXPECT_FALSE(pageView(host)->isVisible()) << "no page over the web area yet";
    render(QStringLiteral("activity_page_loading"));

    answer.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/slow")); }, 60000));
    EXPECT_EQ(window->windowHandle(), handle);
    EXPECT_EQ(window->winId(), before);
    EXPECT_EQ(handle->surfaceType(), QSurface::RasterSurface);
    QWidget* pageWindow = pageView(host)->window();
    EXPECT_NE(pageWindow, window.get());
    ASSERT_TRUE(pageWindow->isVisible());
    EXPECT_EQ(pageWindow->geometry(), QRect(host->widget()->mapToGlobal(QPoint(0, 0)), host->widget()->size()));
    tap(centreOf(page->closeButton()));
    EXPECT_FALSE(pageWindow->isVisible());
}

// A link to an address no web page opens (here a mail address the page's script goes to, with no
// tap of the user's) goes nowhere: the page stays shown as it was, with no error and no loading
// tip left turning.
TEST_F(InWindowPage, ALinkThatGoesNowhereLeavesThePageAsItWas)
{
    // The page follows its link once the service has answered it, which the test holds back
    // until it has seen the page loaded: the link is then a load of its own.
    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    service.route("GET", "/go", [answered](const FakeService::Request&) {
        answered.wait();
        return FakeService::Reply::text("go");
    });
    FakeService::Reply c;
    c.contentType = "text/html; charset=utf-8";
    c.body = "<html><body style='background:#30c030' onload=\"fetch('/go').then(function(){"
             "location.href='mailto:someone@example.com'})\">page c</body></html>";
    service.route("GET", "/c", c);
    const auto page = ActivityPages::open(service.url(QStringLiteral("/c")), QString(), ActivityPages::kPushTag);
    ASSERT_TRUE(page);
    follow(page);
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/c")); }, 60000));
    const int startsBefore = starts;
    answer.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return starts > startsBefore && !page->tipsView(); }, 60000));

    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(page->errorView());
    EXPECT_EQ(page->webView()->host()->widgetGeometry(), expectedGeometry(page));
    EXPECT_TRUE(page->refreshButton()->isUserInteractionEnabled());
    EXPECT_EQ(page->activityURL(), service.url(QStringLiteral("/c")));
    EXPECT_TRUE(browser->opened().isEmpty());
}

// A link the user taps that asks for a new window opens in the window's one web area, and back
// returns to the page that opened it; a mail address the user taps goes to the desktop's mail
// program, or is said in a tip when none takes it; the page stays.
TEST_F(InWindowPage, ANewWindowLinkOpensInPlaceAndAMailLinkGoesToTheMailProgram)
{
    FakeService::Reply blank;
    blank.contentType = "text/html; charset=utf-8";
    blank.body = "<html><head><title>T</title></head><body style='margin:0'><a href='/m' target='_blank' "
                 "style='display:block;height:100vh;background:#c03030'>new window</a></body></html>";
    service.route("GET", "/t", blank);
    FakeService::Reply mail = blank;
    mail.body = "<html><head><title>M</title></head><body style='margin:0'><a href='mailto:someone@example.com' "
                "style='display:block;height:100vh;background:#3030c0'>write</a></body></html>";
    service.route("GET", "/m", mail);
    const auto page = ActivityPages::open(service.url(QStringLiteral("/t")), QString(), ActivityPages::kSettingsTag);
    ASSERT_TRUE(page);
    follow(page);
    ui::NativeViewHost* host = page->webView()->host();
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/t")); }, 60000));
    ASSERT_TRUE(processEventsUntil([&] { return shows(host, QColor(0xc0, 0x30, 0x30)); }, 30000));
    tapPage(host);
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/m")); }, 60000));
    EXPECT_EQ(page->activityURL(), service.url(QStringLiteral("/m")));
    EXPECT_TRUE(browser->opened().isEmpty());
    // The page opened in place of a new window is a step of the page's history.
    ASSERT_TRUE(page->backButton()->isUserInteractionEnabled());
    tap(centreOf(page->backButton()));
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/t")); }, 60000));
    EXPECT_EQ(page->activityURL(), service.url(QStringLiteral("/t")));
    tap(centreOf(page->nextButton()));
    ASSERT_TRUE(processEventsUntil([&] { return finishedLoading(QStringLiteral("/m")); }, 60000));

    ASSERT_TRUE(processEventsUntil([&] { return shows(host, QColor(0x30, 0x30, 0xc0)); }, 30000));
    ASSERT_TRUE(tapPageUntil(host, [&] { return !browser->opened().isEmpty(); }, 30000));
    // A tap the page took late may be followed by a second one: each opened the mail address.
    const QString mailto = QStringLiteral("mailto:someone@example.com");
    EXPECT_EQ(browser->opened(), QStringList(browser->opened().size(), mailto));
    EXPECT_FALSE(page->noticeView());
    browser->refuse = true;
    ASSERT_TRUE(tapPageUntil(host, [&] { return page->noticeView() != nullptr; }, 30000));
    // The notice shows where the page in the window does not lie over it.
    TipBubbleView* notice = page->noticeView();
    EXPECT_EQ(notice->text(), QStringLiteral("没有可用的邮件程序，无法发送邮件"));
    EXPECT_EQ(notice->superview(), page->bottomBar());
    const QRect noticeInWindow = window->mapFromScene(notice->convertRect(notice->bounds(), nullptr)).boundingRect();
    EXPECT_FALSE(noticeInWindow.intersects(host->widgetGeometry()));
    EXPECT_TRUE(window->viewport()->rect().contains(noticeInWindow));
    render(QStringLiteral("activity_page_no_mail_program"));
    clock->advance(ActivityViewController::kNoticeMs);
    EXPECT_FALSE(page->noticeView());
    EXPECT_EQ(page->activityURL(), service.url(QStringLiteral("/m")));
    EXPECT_EQ(failures, 0);
}

TEST_F(InWindowPage, AFailedLoadShowsOneErrorViewAndRefreshTriesAgain)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    const auto page = ActivityPages::open(address, QString(), ActivityPages::kPushTag);
    ASSERT_TRUE(page);
    ASSERT_TRUE(processEventsUntil([&] { return page->errorView() != nullptr; }, 60000));
    EXPECT_TRUE(page->webView()->host()->widgetGeometry().isEmpty()) << "the error view shows, not the page";
    QPointer<NetErroViewBase> first = page->errorView();
    tap(centreOf(page->refreshButton()));
    ASSERT_TRUE(processEventsUntil([&] { return page->errorView() != first; }, 60000));
    int errorViews = 0;
    for (ui::View* v : page->view()->subviews())
        errorViews += qobject_cast<NetErroViewBase*>(v) != nullptr;
    EXPECT_EQ(errorViews, 1);
    EXPECT_TRUE(browser->opened().isEmpty());
}

// The microblog's login page shows in the window; approving it returns to the loopback address,
// the page closes itself, and the client holds its token.
TEST_F(InWindowPage, TheMicroblogLoginShowsInTheWindowAndClosesOnItsReturn)
{
    useDemoService();
    ActivityPages::install({});
    struct Delegate : SinaWeiboDelegate {
        int logins = 0;
        void sinaweiboDidLogIn(SinaWeibo*) override { ++logins; }
    } delegate;
    SinaWeibo client(QStringLiteral("5907216453"), QStringLiteral("secret"), QStringLiteral("http://"), &delegate);
    client.logIn();
    const auto page = ActivityPages::pageOf(ActivityPages::kAuthorisationTag);
    ASSERT_TRUE(page);
    EXPECT_TRUE(browser->opened().isEmpty());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("微博登录"));
    ASSERT_TRUE(processEventsUntil([&] { return loaded(page, QString()) && page->webView()->pageTitle() == u"授权"; }, 60000));
    EXPECT_FALSE(page->webView()->host()->widgetGeometry().isEmpty());
    render(QStringLiteral("microblog_login_in_window"));
    // The platform's page has a navigation bar and a toolbar, drawn as every such bar is: the
    // skin's bar image over the first 320 pt of the navigation bar, the toolbar's over all of it.
    auto* navigationBar = qobject_cast<NavigationBar*>(page->titleBar());
    ASSERT_NE(navigationBar, nullptr);
    ASSERT_NE(qobject_cast<Toolbar*>(page->bottomBar()), nullptr);
    const QSizeF size = page->view()->bounds().size();
    EXPECT_EQ(navigationBar->frame(), QRectF(0, 0, size.width(), 44));
    EXPECT_EQ(page->bottomBar()->frame(), QRectF(0, size.height() - 44, size.width(), 44));
    EXPECT_EQ(page->webView()->host()->widgetGeometry().top(), window->mapFromScene(QPointF(0, 44)).y());
    EXPECT_EQ(navigationBar->topItem()->titleView(), page->titleLabel());
    EXPECT_EQ(navigationBar->topItem()->rightBarButtonItem()->customView(), page->closeButton());
    const QImage top = ui::Renderer::render(navigationBar);
    const QImage tools = ui::Renderer::render(page->bottomBar());
    // The bars' grounds, at the point (10, 10) of their pictures (drawn at the screen's scale).
    const auto groundOf = [](const QString& name) {
        const QImage art = WidgetArtwork::draw(name);
        return art.pixelColor((QPointF(10, 10) * art.devicePixelRatio()).toPoint());
    };
    EXPECT_EQ(top.pixelColor(100, 10), groundOf(QStringLiteral("mx_nav_bar.png")));
    EXPECT_EQ(top.pixelColor(420, 10), QColor(0xf8, 0xf8, 0xf8));
    EXPECT_EQ(tools.pixelColor(600, 14), groundOf(QStringLiteral("toolbar_bg_icon.png")));

    // The user approves: the platform sends the page back to the loopback return.
    const QUrlQuery q{QUrl(client.authorizeUrl())};
    page->webView()->loadUrl(demoBase + QStringLiteral("/weibo/oauth2/approve?redirect_uri=") +
                             q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded) + QStringLiteral("&state=") +
                             q.queryItemValue(QStringLiteral("state")));
    ASSERT_TRUE(processEventsUntil([&] { return delegate.logins == 1; }, 60000));
    EXPECT_TRUE(client.isAuthValid());
    ASSERT_TRUE(processEventsUntil([&] { return !page->view()->superview(); }, 60000));
}

// With neither a web view nor a browser, the window says the page could not be opened rather
// than blaming the network.
TEST_F(InWindowPage, WithoutWebViewOrBrowserTheWindowSaysSo)
{
    platform::WebView::setFactory([](QWidget*) { return std::unique_ptr<platform::WebView>(); });
    browser->refuse = true;
    int told = 0;
    platform::UrlOpener::setFailureListener([&](const QUrl&) { ++told; });
    const auto page = ActivityPages::open(service.url(QStringLiteral("/a")), QString(), ActivityPages::kSettingsTag);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->errorView());
    EXPECT_TRUE(page->addressLabel()->text().startsWith(QStringLiteral("没有可用的浏览器"))) << page->addressLabel()->text().toStdString();
    EXPECT_EQ(told, 1);
    render(QStringLiteral("activity_page_no_browser"));

    // The microblog login: no page in the window, no browser; the listener hears of it.
    SinaWeibo client(QStringLiteral("5907216453"), QStringLiteral("secret"), QStringLiteral("http://"), nullptr);
    client.logIn();
    EXPECT_EQ(told, 2);
}

namespace {

// A process that has shown no page yet opens its first one in a window: the engine loads with
// the shared context it draws through, and Qt does not warn that the context's attribute came
// too late (other warnings depend on the machine's graphics: offscreen, it has no OpenGL).
[[noreturn]] void firstPageOfTheProcess()
{
    FakeService service;
    FakeService::Reply page;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<html><body style='background:#30c030'>first</body></html>";
    service.route("GET", "/first", page);
    LogCapture warnings("default");
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    const std::unique_ptr<platform::WebView> view = platform::WebView::create(&parent);
    bool finished = false;
    bool ok = false;
    if (view) {
        platform::WebView::Listener listener;
        listener.loadFinished = [&](bool loaded) {
            finished = true;
            ok = loaded;
        };
        view->setListener(std::move(listener));
        view->widget()->resize(parent.size());
        view->load(QUrl(service.url(QStringLiteral("/first"))));
        processEventsUntil([&] { return finished; }, 60000);
    }
    const QStringList late = warnings.linesWith({QStringLiteral("AA_ShareOpenGLContexts")});
    for (const QString& line : late)
        std::fprintf(stderr, "warned: %s\n", qPrintable(line));
    std::fprintf(stderr, "%s\n", view ? (ok ? "loaded" : "not loaded") : "no web view");
    std::_Exit(ok && late.isEmpty() ? 0 : 2);
}

} // namespace

TEST(WebEngineStart, TheFirstPageOfAProcessLoadsWithoutAWarning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(firstPageOfTheProcess(), ::testing::ExitedWithCode(0), "loaded");
}

namespace {

// A page is shown, then its view and the widgets it lies in go, as at a quit: left to the
// process's end first, the engine's page, its view and its window stay (hidden) and the page
// tells the view's listener nothing more, though it loads again; not left, they are torn down.
// Says "kept" or "torn down" and ends the process, where the left page ends with it.
[[noreturn]] void pageAtTheQuit(bool leftToTheEnd)
{
    FakeService service;
    FakeService::Reply page;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<html><head><title>page</title></head><body>page</body></html>";
    service.route("GET", "/page", page);
    service.route("GET", "/again", page);
    auto* parent = new QWidget;
    parent->resize(400, 300);
    parent->show();
    std::unique_ptr<platform::WebView> view = platform::WebView::create(parent);
    if (!view) {
        std::fprintf(stderr, "no web view\n");
        std::_Exit(2);
    }
    int finished = 0;
    platform::WebView::Listener listener;
    listener.loadFinished = [&finished](bool) { ++finished; };
    view->setListener(std::move(listener));
    view->widget()->resize(parent->size());
    view->widget()->show();
    view->load(QUrl(service.url(QStringLiteral("/page"))));
    processEventsUntil([&] { return finished == 1; }, 60000);
    const QPointer<QWidget> engineView = view->widget()->findChild<QWidget*>(QStringLiteral("webPage"));
    const QPointer<QWidget> pageWindow = engineView ? engineView->window() : nullptr;
    QPointer<QObject> enginePage;
    for (QObject* child : engineView ? engineView->children() : QObjectList())
        if (child->inherits("QWebEnginePage"))
            enginePage = child;
    if (finished != 1 || !enginePage || !pageWindow || !pageWindow->isVisible()) {
        std::fprintf(stderr, "the page did not show\n");
        std::_Exit(2);
    }

    if (leftToTheEnd)
        platform::WebView::leaveToTheProcessEnd();
    view.reset();
    delete parent;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool kept = engineView && enginePage && pageWindow;
    if (kept) {
        // Its owner gone, the page may still load (a script, a redirect): nothing of it reaches
        // what the view was.
        enginePage->setProperty("url", QUrl(service.url(QStringLiteral("/again"))));
        processEventsUntil(
            [&] { return service.requestCount(QStringLiteral("/again")) == 1 && !enginePage->property("loading").toBool(); },
            60000);
    }
    std::fprintf(stderr, "page at the quit: %s%s%s\n", kept ? "kept" : "torn down", kept && pageWindow->isVisible() ? ", shown" : "",
                 finished != 1 ? ", told the listener" : "");
    std::_Exit(0);
}

} // namespace

TEST(WebEngineQuit, APageLeftToTheProcessEndStaysAsItIsWhileTheWindowGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pageAtTheQuit(true), ::testing::ExitedWithCode(0), "page at the quit: kept\n");
    EXPECT_EXIT(pageAtTheQuit(false), ::testing::ExitedWithCode(0), "page at the quit: torn down\n");
}
