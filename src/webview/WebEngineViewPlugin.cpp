#include "webview/WebEngineViewPlugin.h"

#include "webview/WebEngineView.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

#include <unistd.h>

namespace {

// Chromium refuses to start its sandbox as root; the engine then runs without it, as it must
// when the program itself is run as root (containers, test machines). Read when the engine
// starts, so it is set before the first view.
void allowRootWithoutSandbox()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        && !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

std::unique_ptr<platform::WebView> WebEngineViewPlugin::createWebView(QWidget* parent)
{
    if (!m_profile) {
        allowRootWithoutSandbox();
        // Off the record, and owned by the application so it outlives every page.
        m_profile = new QWebEngineProfile(QCoreApplication::instance());
    }
    return std::make_unique<WebEngineView>(parent, m_profile);
}

void WebEngineViewPlugin::leaveViewsToTheProcessEnd() { WebEngineView::leaveAllToTheProcessEnd(); }
