#include "webview/NewWindowPage.h"

#include <utility>

NewWindowPage::NewWindowPage(QWebEngineProfile* profile, QObject* parent, Handoff handoff)
    : QWebEnginePage(profile, parent)
    , m_handoff(std::move(handoff))
{
}

bool NewWindowPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (!isMainFrame || !m_handoff)
        return false;
    // Handed on after the engine's call, once this page has refused to go there.
    const Handoff handoff = std::exchange(m_handoff, nullptr);
    QMetaObject::invokeMethod(
        this,
        [this, handoff, url] {
            handoff(url);
            deleteLater();
        },
        Qt::QueuedConnection);
    return false;
}
