#include "webview/WebEngineView.h"

#include "webview/PageWindow.h"
#include "webview/WebEnginePage.h"

#include <QWebEngineHistory>
#include <QWebEngineView>

#include <algorithm>
#include <vector>

namespace {

// The views alive in this process (main thread only), for a quit that leaves them as they are.
std::vector<WebEngineView*>& liveViews()
{
    static std::vector<WebEngineView*> views;
    return views;
}

} // namespace

WebEngineView::WebEngineView(QWidget* parent, QWebEngineProfile* profile)
    : m_anchor(new QWidget(parent))
    , m_window(new PageWindow(m_anchor))
    , m_view(new QWebEngineView(m_window))
    , m_page(new WebEnginePage(profile, m_view))
{
    m_view->setObjectName(QStringLiteral("webPage"));
    m_window->setContent(m_view);
    m_view->setPage(m_page);
    m_page->setShouldNavigate([this](const QUrl& url) { return !m_listener.shouldNavigate || m_listener.shouldNavigate(url); });
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view,
                     [this](const QWebEngineLoadingInfo& info) { tellLoading(info.status()); });
    liveViews().push_back(this);
}

// The engine says "stopped" (not "failed") of a navigation that never left the page: one the
// listener refused, one to an address no web page opens (mailto:, a program's own scheme), one
// another load took over. The page shown before is still there, so that is no failure.
void WebEngineView::tellLoading(QWebEngineLoadingInfo::LoadStatus status)
{
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (m_listener.loadStarted)
            m_listener.loadStarted();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (m_listener.loadStopped)
            m_listener.loadStopped();
        break;
    default:
        if (m_listener.loadFinished)
            m_listener.loadFinished(status == QWebEngineLoadingInfo::LoadSucceededStatus);
        break;
    }
}

WebEngineView::~WebEngineView()
{
    std::erase(liveViews(), this);
    if (m_leftToTheProcessEnd) {
        delete m_anchor.data();
        return;
    }
    // The page goes before the view, and both before the profile they were made with; the
    // window and the anchor after them.
    if (m_view) {
        m_page->disconnect(m_view);
        delete m_view.data();
    }
    delete m_window.data();
    delete m_anchor.data();
}

void WebEngineView::leaveAllToTheProcessEnd()
{
    for (WebEngineView* view : liveViews())
        view->leaveToTheProcessEnd();
}

// The page, its view and its window stay as they are until the process ends; only the plain
// anchor goes with the view's owner. Nothing of the page calls back into this object after it.
void WebEngineView::leaveToTheProcessEnd()
{
    if (m_leftToTheProcessEnd || !m_view)
        return;
    m_leftToTheProcessEnd = true;
    m_page->disconnect(m_view);
    m_page->setShouldNavigate({});
    m_window->leaveAnchor();
}

QWidget* WebEngineView::widget() { return m_anchor; }

void WebEngineView::setListener(Listener listener) { m_listener = std::move(listener); }

void WebEngineView::load(const QUrl& url) { m_page->load(url); }

void WebEngineView::reload() { m_page->triggerAction(QWebEnginePage::Reload); }

void WebEngineView::goBack() { m_page->triggerAction(QWebEnginePage::Back); }

void WebEngineView::goForward() { m_page->triggerAction(QWebEnginePage::Forward); }

bool WebEngineView::canGoBack() const { return m_page->history()->canGoBack(); }

bool WebEngineView::canGoForward() const { return m_page->history()->canGoForward(); }

QUrl WebEngineView::url() const { return m_page->url(); }

QString WebEngineView::title() const { return m_page->title(); }
