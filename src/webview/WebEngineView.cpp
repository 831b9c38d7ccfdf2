#include "webview/WebEngineView.h"

#include "webview/WebEnginePage.h"

#include <QWebEngineHistory>
#include <QWebEngineView>

WebEngineView::WebEngineView(QWidget* parent, QWebEngineProfile* profile)
    : m_view(new QWebEngineView(parent))
    , m_page(new WebEnginePage(profile, m_view))
{
    m_view->setPage(m_page);
    m_page->setShouldNavigate([this](const QUrl& url) { return !m_listener.shouldNavigate || m_listener.shouldNavigate(url); });
    QObject::connect(m_page, &QWebEnginePage::loadStarted, m_view, [this] {
        if (m_listener.loadStarted)
            m_listener.loadStarted();
    });
    QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
        if (m_listener.loadFinished)
            m_listener.loadFinished(ok);
    });
}

WebEngineView::~WebEngineView()
{
    // The page goes before the view, and both before the profile they were made with.
    if (m_view) {
        m_page->disconnect(m_view);
        delete m_view.data();
    }
}

QWidget* WebEngineView::widget() { return m_view; }

void WebEngineView::setListener(Listener listener) { m_listener = std::move(listener); }

void WebEngineView::load(const QUrl& url) { m_page->load(url); }

void WebEngineView::reload() { m_page->triggerAction(QWebEnginePage::Reload); }

void WebEngineView::goBack() { m_page->triggerAction(QWebEnginePage::Back); }

void WebEngineView::goForward() { m_page->triggerAction(QWebEnginePage::Forward); }

bool WebEngineView::canGoBack() const { return m_page->history()->canGoBack(); }

bool WebEngineView::canGoForward() const { return m_page->history()->canGoForward(); }

QUrl WebEngineView::url() const { return m_page->url(); }

QString WebEngineView::title() const { return m_page->title(); }
