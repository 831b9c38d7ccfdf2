#include "webview/WebEnginePage.h"

WebEnginePage::WebEnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

bool WebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Frames inside the page and the history's own steps are the page's business.
    if (!isMainFrame || type == NavigationTypeBackForward || type == NavigationTypeReload || !m_shouldNavigate)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    return m_shouldNavigate(url);
}
