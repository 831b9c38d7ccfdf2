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

// The engine hands its pages to a Qt Quick scene, which draws through OpenGL unless told
// otherwise. Where the display's OpenGL does not draw (a 16-bit X screen, a virtual display, a
// failing driver) the page then stays black while it loads and runs. The software scene draws on
// every display, and the pages shown here (activity pages, links) need no graphics card. Chosen
// before the engine makes its first scene; the engine sets the scene's graphics interface to
// OpenGL itself, so the software scene is asked for by the variable the scene reads when it is
// made. A choice of the user's (the variable already set) stands.
void drawPagesInSoftware()
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace

std::unique_ptr<platform::WebView> WebEngineViewPlugin::createWebView(QWidget* parent)
{
    if (!m_profile) {
        allowRootWithoutSandbox();
        drawPagesInSoftware();
        // Off the record, and owned by the application so it outlives every page.
        m_profile = new QWebEngineProfile(QCoreApplication::instance());
    }
    return std::make_unique<WebEngineView>(parent, m_profile);
}

void WebEngineViewPlugin::leaveViewsToTheProcessEnd() { WebEngineView::leaveAllToTheProcessEnd(); }
