#include "screens/share/ActivityWebView.h"

#include "platform/UrlOpener.h"
#include "platform/WebView.h"
#include "screens/share/ShareScreensLog.h"
#include "ui/NativeViewHost.h"

#include <QPointer>
#include <QUrl>

ActivityWebView::ActivityWebView(ui::View* parent, const QRectF& frame, QObject* owner)
    : QObject(owner)
    , m_engine(platform::WebView::create(ui::NativeViewHost::nativeParent()))
{
    if (!m_engine)
        return;
    m_host = new ui::NativeViewHost(frame);
    m_host->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_host->setHidden(true); // until the first page has loaded, the loading tip shows
    m_host->setWidget(m_engine->widget());
    parent->addSubview(m_host);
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
    Q_EMIT didStartLoad();
    if (platform::UrlOpener::open(currentUrl())) {
        Q_EMIT didFinishLoad();
        return;
    }
    qCWarning(lcShareScreens) << "activity page not opened:" << currentUrl();
    Q_EMIT didFailOpen();
}
