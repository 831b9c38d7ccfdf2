#include "webview/WebEnginePage.h"

#include "webview/NewWindowPage.h"

#include <QPointer>

WebEnginePage::WebEnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

// The window has one web area: a link meant for a new window or tab ("target=_blank", a script's
// window.open) opens in it, asked for like any other link, rather than nowhere. It is a step of
// this page's history, so back returns to the page that opened it: a page of its own catches the
// address and this page loads it (had this page taken the new window's place itself, the new
// window's empty history would have replaced its own).
QWebEnginePage* WebEnginePage::createWindow(WebWindowType)
{
    QPointer<WebEnginePage> self(this);
    return new NewWindowPage(profile(), this, [self](const QUrl& url) {
        if (self)
            self->load(url);
    });
}

bool WebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Frames inside the page and the history's own steps are the page's business.
    if (!isMainFrame || type == NavigationTypeBackForward || type == NavigationTypeReload || !m_shouldNavigate)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    return m_shouldNavigate(url);
}
