#include "screens/share/ActivityWebView.h"

#include "platform/UrlOpener.h"
#include "platform/WebView.h"
#include "screens/share/ShareScreensLog.h"
#include "ui/NativeViewHost.h"

#include <QPointer>
#include <QUrl>

ActivityWebView::ActivityWebView(ui::View* parent, const QRectF& frame, QObject* owner)
    : QObject(owner)
    , m_parent(parent)
    , m_frame(frame)
{
    makeEngine();
}

// A view of the web engine over the area when one can be had; else engineProblem() says whether
// the engine could not run here (the page then says so) or there is none (pages go to the browser).
void ActivityWebView::makeEngine()
{
    m_engine = platform::WebView::create(ui::NativeViewHost::nativeParent());
    m_engineProblem = m_engine ? platform::WebView::EngineProblem::None : platform::WebView::engineProblem();
    m_engineJustAsked = true;
    if (!m_engine)
        return;
    m_host = new ui::NativeViewHost(m_frame);
    m_host->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_host->setHidden(true); // until the first page has loaded, the loading tip shows
    m_host->setWidget(m_engine->widget());
    if (m_parent)
        m_parent->addSubview(m_host);
    listenToEngine();
}

void ActivityWebView::listenToEngine()
{
    platform::WebView::Listener listener;
    QPointer<ActivityWebView> self(this);
    listener.loadStarted = [self] {
        if (self)
            Q_EMIT self->didStartLoad();
    };
    listener.loadFinished = [self](bool ok) {
        if (self)
            self->engineFinished(ok);
    };
    listener.loadStopped = [self] {
        if (self)
            Q_EMIT self->didStopLoad();
    };
    listener.shouldNavigate = [self](const QUrl& url) {
        // A mail address goes to the desktop's mail program, after the engine's call; the page
        // stays where it is.
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
            QMetaObject::invokeMethod(
                self, [self, url] { self->openMail(url); }, Qt::QueuedConnection);
            return false;
        }
        // Only web addresses: a page must not open local files or start programs.
        if (!platform::UrlOpener::isAllowed(url)) {
            qCWarning(lcShareScreens) << "page in the window refused to go to" << url.scheme() << "address";
            return false;
        }
        return !self || !self->m_navigationTest || self->m_navigationTest(url.toString());
    };
    m_engine->setListener(std::move(listener));
}

ActivityWebView::~ActivityWebView() = default;

void ActivityWebView::openMail(const QUrl& url)
{
    if (!platform::UrlOpener::openMail(url))
        Q_EMIT didFailOpenMail();
}

void ActivityWebView::engineFinished(bool ok)
{
    if (!ok) {
        qCWarning(lcShareScreens) << "page in the window failed to load:" << currentUrl();
        m_host->setHidden(true);
        Q_EMIT didFailLoad(QStringLiteral("load failed"));
        return;
    }
    m_host->setHidden(false);
    Q_EMIT didFinishLoad();
}

void ActivityWebView::loadUrl(const QString& url)
{
    if (m_engine) {
        m_engine->load(QUrl(url));
        return;
    }
    // A new address drops the forward history, as a browser does.
    m_history = m_history.mid(0, m_index + 1);
    m_history.append(url);
    m_index = m_history.size() - 1;
    open();
}

void ActivityWebView::reload()
{
    if (m_engine)
        m_engine->reload();
    else if (m_index >= 0)
        open();
}

void ActivityWebView::goBack()
{
    if (m_engine) {
        m_engine->goBack();
    } else if (canGoBack()) {
        --m_index;
        open();
    }
}

void ActivityWebView::goForward()
{
    if (m_engine) {
        m_engine->goForward();
    } else if (canGoForward()) {
        ++m_index;
        open();
    }
}

bool ActivityWebView::canGoBack() const { return m_engine ? m_engine->canGoBack() : m_index > 0; }

bool ActivityWebView::canGoForward() const
{
    return m_engine ? m_engine->canGoForward() : m_index + 1 < m_history.size();
}

QString ActivityWebView::currentUrl() const
{
    if (m_engine)
        return m_engine->url().toString();
    return m_index >= 0 ? m_history.at(m_index) : QString();
}

QString ActivityWebView::pageTitle() const { return m_engine ? m_engine->title() : QString(); }

void ActivityWebView::open()
{
    if (m_engineProblem != platform::WebView::EngineProblem::None) {
        openInEngine();
        return;
    }
    Q_EMIT didStartLoad();
    if (platform::UrlOpener::open(currentUrl())) {
        Q_EMIT didFinishLoad();
        return;
    }
    qCWarning(lcShareScreens) << "activity page not opened:" << currentUrl();
    Q_EMIT didFailOpen();
}

// The engine is asked again (its shared memory may have been freed, its files installed): the
// page loads in it, or says again why it cannot.
void ActivityWebView::openInEngine()
{
    const QString url = currentUrl(); // from the history: a new engine names no address yet
    // The first load follows the page's making, which has just asked.
    if (!m_engineJustAsked)
        makeEngine();
    m_engineJustAsked = false;
    if (m_engine) {
        m_engine->load(QUrl(url));
        return;
    }
    if (m_engineProblem == platform::WebView::EngineProblem::None) {
        open(); // the engine is gone (its plugin did not load): the browser takes the page
        return;
    }
    qCWarning(lcShareScreens) << "activity page not shown: the web engine cannot run here";
    Q_EMIT didFailEngine();
}
