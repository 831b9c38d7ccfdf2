#include "webview/WebEnginePage.h"

WebEnginePage::WebEnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

// The window has one web area: a link meant for a new window or tab ("target=_blank", a script's
// window.open) opens in it, asked for like any other link, rather than nowhere.
QWebEnginePage* WebEnginePage::createWindow(WebWindowType) { return this; }

bool WebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Frames inside the page and the history's own steps are the page's business.
    if (!isMainFrame || type == NavigationTypeBackForward || type == NavigationTypeReload || !m_shouldNavigate)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    return m_shouldNavigate(url);
}
