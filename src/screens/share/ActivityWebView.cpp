#include "screens/share/ActivityWebView.h"

#include "platform/UrlOpener.h"
#include "screens/share/ShareScreensLog.h"

ActivityWebView::ActivityWebView(QObject* parent)
    : QObject(parent)
{
}

void ActivityWebView::loadUrl(const QString& url)
{
    // A new address drops the forward history, as a browser does.
    m_history = m_history.mid(0, m_index + 1);
    m_history.append(url);
    m_index = m_history.size() - 1;
    open();
}

void ActivityWebView::reload()
{
    if (m_index >= 0)
        open();
}

void ActivityWebView::goBack()
{
    if (!canGoBack())
        return;
    --m_index;
    open();
}

void ActivityWebView::goForward()
{
    if (!canGoForward())
        return;
    ++m_index;
    open();
}

void ActivityWebView::open()
{
    Q_EMIT didStartLoad();
    if (platform::UrlOpener::open(currentUrl())) {
        Q_EMIT didFinishLoad();
        return;
    }
    qCWarning(lcShareScreens) << "activity page not opened:" << currentUrl();
    Q_EMIT didFailLoad(QStringLiteral("not opened"));
}
