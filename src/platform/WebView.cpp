#include "platform/WebView.h"

#include "platform/PlatformLog.h"
#include "platform/PluginPath.h"
#include "platform/SharedMemoryProbe.h"
#include "platform/WebEngineFiles.h"
#include "platform/WebViewPlugin.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Qt's own hold on the context that the others share with (QtGui exports both).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();

namespace platform {

namespace {

constexpr const char* kPluginFile = "libmubix_webview.so";

WebView::Factory& factory()
{
    static WebView::Factory f;
    return f;
}

// The web engine draws its pages through a context shared with the window's. Qt makes that
// context as the application starts when asked to (Qt::AA_ShareOpenGLContexts) before it exists,
// and so loads OpenGL at every start; most runs never open a page, so the context is made here,
// just before the engine loads, as Qt would have made it. The engine and the window's OpenGL
// composition take it from Qt's global hold without asking the attribute, which is not set: set
// now, Qt could only warn that it comes too late.
void shareContextsForTheEngine()
{
    if (qt_gl_global_share_context())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCWarning(lcPlatform) << "no OpenGL context for the web engine; its pages draw without one";
    qt_gl_set_global_share_context(context);
}

WebView::EngineProblem& problemSlot()
{
    static WebView::EngineProblem problem = WebView::EngineProblem::None;
    return problem;
}

// What the engine needs before it is loaded or makes a view: either missing ends the process.
WebView::EngineProblem engineProblemNow()
{
    if (!WebEngineFiles::missing().isEmpty())
        return WebView::EngineProblem::FilesMissing;
    switch (SharedMemoryProbe::check(SharedMemoryProbe::folder())) {
    case SharedMemoryProbe::State::Usable: return WebView::EngineProblem::None;
    case SharedMemoryProbe::State::ReadOnly: return WebView::EngineProblem::SharedMemoryReadOnly;
    case SharedMemoryProbe::State::Full: return WebView::EngineProblem::SharedMemoryFull;
    case SharedMemoryProbe::State::Unusable: break;
    }
    return WebView::EngineProblem::SharedMemoryUnusable;
}

WebViewPlugin*& loadedPlugin()
{
    static WebViewPlugin* loaded = nullptr;
    return loaded;
}

// Loaded once; a plugin that is missing or does not load is not tried again.
WebViewPlugin* plugin()
{
    static bool tried = false;
    WebViewPlugin*& loaded = loadedPlugin();
    if (tried)
        return loaded;
    tried = true;
    // The shared context is made only where there is an engine to take it.
    if (!pluginPath(kPluginFile).isEmpty())
        shareContextsForTheEngine();
    loaded = qobject_cast<WebViewPlugin*>(loadPlugin(kPluginFile, "web view", "pages open in the desktop browser"));
    return loaded;
}

} // namespace

std::unique_ptr<WebView> WebView::create(QWidget* parent)
{
    problemSlot() = EngineProblem::None;
    if (factory())
        return factory()(parent);
    problemSlot() = engineProblemNow();
    if (problemSlot() != EngineProblem::None)
        return nullptr;
    WebViewPlugin* p = plugin();
    return p ? p->createWebView(parent) : nullptr;
}

WebView::EngineProblem WebView::engineProblem() { return problemSlot(); }

void WebView::setFactory(Factory f) { factory() = std::move(f); }

bool WebView::engineLoaded() { return loadedPlugin() != nullptr; }

void WebView::leaveToTheProcessEnd()
{
    if (WebViewPlugin* loaded = loadedPlugin())
        loaded->leaveViewsToTheProcessEnd();
}

} // namespace platform
