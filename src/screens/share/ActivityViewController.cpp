#include "screens/share/ActivityViewController.h"

#include "commonview/BarButtonItem.h"
#include "commonview/HDTipsView.h"
#include "commonview/NavigationBar.h"
#include "commonview/NavigationItem.h"
#include "commonview/NetErroViewBase.h"
#include "commonview/RootScreen.h"
#include "commonview/Toolbar.h"
#include "foundation/UIColorColorEx.h"
#include "foundation/UIFontMXFont.h"
#include "platform/WebView.h"
#include "screens/share/ActivityWebView.h"
#include "screens/share/ShareImages.h"
#include "screens/shell/TipBubbleView.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr const char* kLoadingText = "加载中...";
constexpr const char* kLoadFailedText = "网络获取失败，请重试";
constexpr const char* kNoBrowserText = "没有可用的浏览器，无法打开网页\n";
constexpr const char* kNoMailText = "没有可用的邮件程序，无法发送邮件";

// Why the web engine cannot show the page, in the words of the disk notices.
QString engineProblemText(platform::WebView::EngineProblem problem)
{
    using Problem = platform::WebView::EngineProblem;
    switch (problem) {
    case Problem::SharedMemoryReadOnly:
        return QStringLiteral("系统共享内存（/dev/shm）只能读取：网页无法显示，歌曲照常播放");
    case Problem::SharedMemoryFull:
        return QStringLiteral("系统共享内存（/dev/shm）空间已满：网页无法显示，歌曲照常播放");
    case Problem::FilesMissing:
        return QStringLiteral("网页组件（Qt WebEngine）未完整安装：网页无法显示，歌曲照常播放");
    default:
        return QStringLiteral("系统共享内存（/dev/shm）无法使用：网页无法显示，歌曲照常播放");
    }
}

ui::ImageView* bar(const QRectF& frame, const QString& image, int mask)
{
    auto* v = new ui::ImageView(frame);
    v->setImage(ui::Image::named(image));
    v->setBackgroundColor(QColor(0x2b, 0x2b, 0x2b));
    v->setContentMode(ui::ImageView::ContentMode::ScaleToFill);
    v->setUserInteractionEnabled(true);
    v->setAutoresizingMask(ui::View::FlexibleWidth | mask);
    return v;
}

} // namespace

// The drawn titles stand out on the dark bars of an activity page, or on the light bars of a
// platform's page.
ui::Button* ActivityViewController::barButton(const QRectF& frame, const QString& name, const QString& fallback,
                                              const ui::EdgeInsets& insets) const
{
    auto* b = new ui::Button(frame);
    ShareImages::dress(b, name + QStringLiteral("_normal.png"), name + QStringLiteral("_click.png"), fallback,
                       isAuthorisation() ? QColor(0x55, 0x55, 0x55) : QColor(0xdd, 0xdd, 0xdd));
    b->setImageEdgeInsets(insets);
    return b;
}

ActivityViewController::ActivityViewController(const QString& url, const QString& title)
    : MubixHDViewController(title)
    , m_activityURL(url)
    , m_activityTitle(title)
{
}

ActivityViewController::~ActivityViewController()
{
    if (m_tipsView && !m_tipsView->superview())
        delete m_tipsView.data();
    if (m_notice && !m_notice->superview())
        delete m_notice.data();
}

void ActivityViewController::viewDidLoad()
{
    ui::View* page = view();
    ui::View* root = RootScreen::view();
    page->setFrame(root ? root->bounds() : QRectF(0, 0, 1024, 768));
    page->setBackgroundColor(Qt::white);
    if (isAuthorisation())
        buildNavigationBar(page);
    else
        buildTitleBar(page);
    buildBottomBar(page);
    buildWebArea(page);
    // An authorisation page shows only in the window; without a web view its opener hands the
    // address to the browser instead.
    if (!m_returnAddress.isEmpty() && !m_webView->showsInWindow())
        return;
    m_webView->loadUrl(m_activityURL);
}

void ActivityViewController::buildTitleBar(ui::View* page)
{
    const qreal w = page->width();
    auto* titleBar = bar(QRectF(0, 0, w, kTitleBarHeight), QStringLiteral("activity_titlebg.png"),
                         ui::View::FlexibleBottomMargin);
    m_titleBar = titleBar;
    m_titleLabel = new ui::Label(QRectF(52, 0, w - 100, kTitleBarHeight));
    m_titleLabel->setText(m_activityTitle);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColor(UIColorColorEx::colorWithHexString(QStringLiteral("#bbbbbb")));
    m_titleLabel->setFont(UIFontMXFont::boldMXFontWithSize(22));
    m_titleLabel->setAutoresizingMask(ui::View::FlexibleWidth);
    titleBar->addSubview(m_titleLabel);
    auto* separator = new ui::ImageView(QRectF(w - 103, 0, 2, kTitleBarHeight));
    separator->setImage(ui::Image::named(QStringLiteral("activity_separate.png")));
    separator->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    titleBar->addSubview(separator);
    m_closeBtn = barButton(QRectF(w - 50, 0, 46, 46), QStringLiteral("activity_close"), QStringLiteral("✕"),
                           ui::EdgeInsets{8, 8, 8, 8});
    m_closeBtn->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    m_closeBtn->addTarget(ui::Control::TouchUpInside, [this] { closeView(); }, this);
    ui::EscapeKey::answerWith(m_closeBtn);
    titleBar->addSubview(m_closeBtn);
    page->addSubview(titleBar);
}

// The platform's page: its title in the middle of a navigation bar and the close button as the
// bar's right item.
void ActivityViewController::buildNavigationBar(ui::View* page)
{
    const qreal w = page->width();
    auto* navigationBar = new NavigationBar(QRectF(0, 0, w, kPlatformBarHeight));
    navigationBar->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleBottomMargin);
    m_titleBar = navigationBar;
    auto* item = new NavigationItem;
    m_titleLabel = new ui::Label(QRectF(0, 0, w - 120, kPlatformBarHeight));
    m_titleLabel->setText(m_activityTitle);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColor(UIColorColorEx::colorWithHexString(QStringLiteral("#222222")));
    m_titleLabel->setFont(UIFontMXFont::boldMXFontWithSize(20));
    item->setTitleView(m_titleLabel);
    m_closeBtn = barButton(QRectF(0, 0, kPlatformBarHeight, kPlatformBarHeight), QStringLiteral("activity_close"),
                           QStringLiteral("✕"), ui::EdgeInsets{7, 7, 7, 7});
    m_closeBtn->addTarget(ui::Control::TouchUpInside, [this] { closeView(); }, this);
    ui::EscapeKey::answerWith(m_closeBtn);
    item->setRightBarButtonItem(new BarButtonItem(m_closeBtn));
    navigationBar->pushNavigationItem(item, false);
    page->addSubview(navigationBar);
}

void ActivityViewController::buildBottomBar(ui::View* page)
{
    const qreal w = page->width();
    const qreal h = page->height();
    const qreal bh = isAuthorisation() ? kPlatformBarHeight : kBottomBarHeight;
    ui::View* bottom = nullptr;
    if (isAuthorisation()) {
        bottom = new Toolbar(QRectF(0, h - bh, w, bh));
        bottom->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    } else {
        bottom = bar(QRectF(0, h - bh, w, bh), QStringLiteral("activity_bottombg.png"), ui::View::FlexibleTopMargin);
    }
    m_bottomBar = bottom;
    const qreal inset = (bh - 33) / 2; // the arrows' images are 33 pt square
    const ui::EdgeInsets arrows{inset, 14, inset, 14};
    const ui::EdgeInsets wide{3, 0, 3, 0};
    m_backBtn = barButton(QRectF(32, 0, 61, bh), QStringLiteral("activity_back"), QStringLiteral("‹"), arrows);
    m_backBtn->setAutoresizingMask(ui::View::FlexibleRightMargin);
    m_backBtn->addTarget(ui::Control::TouchUpInside, [this] { goBackView(); }, this);
    m_nextBtn = barButton(QRectF(120, 0, 61, bh), QStringLiteral("activity_next"), QStringLiteral("›"), arrows);
    m_nextBtn->setAutoresizingMask(ui::View::FlexibleRightMargin);
    m_nextBtn->addTarget(ui::Control::TouchUpInside, [this] { goForwardView(); }, this);
    m_copyBtn = barButton(QRectF(w - 150, 0, 75, bh), QStringLiteral("activity_copyBtn"), QStringLiteral("复制链接"), wide);
    m_copyBtn->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    m_copyBtn->addTarget(ui::Control::TouchUpInside, [this] { copyToPasteBoard(); }, this);
    m_refreshBtn = barButton(QRectF(w - 75, 0, 75, bh), QStringLiteral("activity_refresh"), QStringLiteral("刷新"), wide);
    m_refreshBtn->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    m_refreshBtn->addTarget(ui::Control::TouchUpInside, [this] { refreshView(); }, this);
    for (ui::Button* b : {m_backBtn, m_nextBtn, m_copyBtn, m_refreshBtn})
        bottom->addSubview(b);
    page->addSubview(bottom);
}

void ActivityViewController::buildWebArea(ui::View* page)
{
    auto* area = new ui::View(webFrame());
    area->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // Without a web view the page shows in the desktop browser; the area names what it shows.
    m_addressLabel = new ui::Label(area->bounds());
    m_addressLabel->setTextAlignment(Qt::AlignCenter);
    m_addressLabel->setNumberOfLines(0);
    m_addressLabel->setTextColor(QColor(0x66, 0x66, 0x66));
    m_addressLabel->setFont(UIFontMXFont::MXFontWithSize(17));
    m_addressLabel->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    area->addSubview(m_addressLabel);
    page->addSubview(area);
    m_webView = new ActivityWebView(area, area->bounds(), this);
    m_webView->setNavigationTest([this](const QString& url) { return shouldStartLoad(url); });
    connect(m_webView, &ActivityWebView::didStartLoad, this, &ActivityViewController::webViewDidStartLoad);
    connect(m_webView, &ActivityWebView::didFinishLoad, this, &ActivityViewController::webViewDidFinishLoad);
    connect(m_webView, &ActivityWebView::didFailLoad, this, &ActivityViewController::webViewDidFailLoad);
    connect(m_webView, &ActivityWebView::didStopLoad, this, &ActivityViewController::webViewDidStopLoad);
    connect(m_webView, &ActivityWebView::didFailOpen, this, &ActivityViewController::webViewDidFailOpen);
    connect(m_webView, &ActivityWebView::didFailOpenMail, this, &ActivityViewController::webViewDidFailOpenMail);
    connect(m_webView, &ActivityWebView::didFailEngine, this, &ActivityViewController::webViewDidFailEngine);
}

QRectF ActivityViewController::webFrame()
{
    const QRectF b = view()->bounds();
    const qreal top = m_titleBar->height();
    return QRectF(0, top, b.width(), b.height() - top - m_bottomBar->height());
}

void ActivityViewController::closeView()
{
    view()->removeFromSuperview();
    emit closed();
}

void ActivityViewController::goBackView() { m_webView->goBack(); }

void ActivityViewController::goForwardView() { m_webView->goForward(); }

void ActivityViewController::refreshView() { m_webView->reload(); }

void ActivityViewController::copyToPasteBoard()
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_activityURL);
}

bool ActivityViewController::shouldStartLoad(const QString& url)
{
    if (!m_returnAddress.isEmpty()) // an authorisation page's forms must reach the platform as they are
        return true;
    if (url.isEmpty() || url == m_activityURL)
        return true;
    m_activityURL = url;
    if (!m_webView->showsInWindow()) {
        m_webView->loadUrl(url);
        return false;
    }
    // The page in the window goes there itself: that is the same request (a form's data with
    // it) that a fresh load would send. Refusing it and loading the address afresh raced the
    // engine, which ends a refused navigation in a task of its own: when that ran after the
    // fresh load had started, it ended that load too, and the page reported a failed load and
    // stayed where it was.
    return true;
}

void ActivityViewController::webViewDidStartLoad()
{
    removeTips();
    m_tipsView = new HDTipsView(QRectF(0, 0, 200, 30));
    m_tipsView->setTipContent(QString::fromUtf8(kLoadingText), HDTipsView::Indicator);
    m_tipsView->setCenter(view()->bounds().center());
    view()->addSubview(m_tipsView);
    m_refreshBtn->setUserInteractionEnabled(false);
}

void ActivityViewController::webViewDidFinishLoad()
{
    removeTips();
    const auto arrow = [](ui::Button* b, bool can, const QString& on, const QString& off) {
        const QImage image = ui::Image::named(can ? on : off);
        if (!image.isNull())
            b->setImage(image);
        b->setEnabled(can);
        b->setUserInteractionEnabled(can);
    };
    arrow(m_backBtn, m_webView->canGoBack(), QStringLiteral("activity_back_normal.png"),
          QStringLiteral("activity_notback_normal.png"));
    arrow(m_nextBtn, m_webView->canGoForward(), QStringLiteral("activity_next_normal.png"),
          QStringLiteral("activity_notnext_normal.png"));
    m_refreshBtn->setUserInteractionEnabled(true);
    m_activityURL = m_webView->currentUrl();
    if (!m_webView->showsInWindow()) {
        m_addressLabel->setText(QStringLiteral("活动页面已在浏览器中打开\n") + m_activityURL);
        return;
    }
    m_addressLabel->setText(QString());
    if (!m_returnAddress.isEmpty() && m_activityURL.startsWith(m_returnAddress))
        closeView(); // the platform has handed the login back
}

// The page stayed where it was (a link to a mail address, a load another took over): the tip
// goes and refresh can be tapped again; the page, its address and its arrows stay as they were.
void ActivityViewController::webViewDidStopLoad()
{
    removeTips();
    m_refreshBtn->setUserInteractionEnabled(true);
}

// No browser took the page: the area says so, rather than blaming the network.
void ActivityViewController::webViewDidFailOpen()
{
    removeTips();
    m_refreshBtn->setUserInteractionEnabled(true);
    m_addressLabel->setText(QString::fromUtf8(kNoBrowserText) + m_webView->currentUrl());
}

// The web engine cannot run here: the area says why, rather than blaming the network; refresh
// asks the engine again.
void ActivityViewController::webViewDidFailEngine()
{
    removeTips();
    m_refreshBtn->setUserInteractionEnabled(true);
    m_addressLabel->setText(engineProblemText(m_webView->engineProblem()));
}

void ActivityViewController::webViewDidFailOpenMail() { showNotice(QString::fromUtf8(kNoMailText)); }

// The page in the window lies over everything the window draws in the web area, so notices show
// in the middle of the bottom bar, clear of its buttons.
void ActivityViewController::showNotice(const QString& text)
{
    if (!m_notice)
        m_notice = new TipBubbleView;
    m_notice->showIn(m_bottomBar, text, m_bottomBar->bounds().center(), kNoticeMs);
}

TipBubbleView* ActivityViewController::noticeView() const
{
    return m_notice && m_notice->superview() ? m_notice.data() : nullptr;
}

void ActivityViewController::webViewDidFailLoad(const QString&)
{
    removeTips();
    if (m_errorView)
        m_errorView->removeFromSuperview();
    delete m_errorView.data();
    m_errorView = NetErroViewBase::CreateTipView(webFrame(), QString::fromUtf8(kLoadFailedText));
    m_errorView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight |
                                     ui::View::FlexibleBottomMargin);
    m_errorView->setDelegate(this);
    view()->addSubview(m_errorView);
    m_refreshBtn->setUserInteractionEnabled(true);
}

void ActivityViewController::removeTips()
{
    if (!m_tipsView)
        return;
    m_tipsView->removeFromSuperview();
    delete m_tipsView.data();
}
