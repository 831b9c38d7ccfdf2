#include "platform/WebView.h"

#include "platform/PlatformLog.h"
#include "platform/WebViewPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace platform {

namespace {

constexpr const char* kPluginFile = "libmubix_webview.so";

WebView::Factory& factory()
{
    static WebView::Factory f;
    return f;
}

// The plugins folder beside the executable, or in a folder above it: test executables sit in
// sub-folders of the build tree.
QString pluginPath()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level < 4; ++level) {
        const QString candidate = dir.filePath(QStringLiteral("plugins/") + QLatin1String(kPluginFile));
        if (QFileInfo(candidate).isFile())
            return candidate;
        if (!dir.cdUp())
            break;
    }
    return {};
}

// Loaded once; a plugin that is missing or does not load is not tried again.
WebViewPlugin* plugin()
{
    static bool tried = false;
    static WebViewPlugin* loaded = nullptr;
    if (tried)
        return loaded;
    tried = true;
    const QString path = pluginPath();
    if (path.isEmpty()) {
        qCWarning(lcPlatform) << "no web view plugin beside the executable; pages open in the desktop browser";
        return nullptr;
    }
    static QPluginLoader loader(path);
    loaded = qobject_cast<WebViewPlugin*>(loader.instance());
    if (!loaded)
        qCWarning(lcPlatform) << "the web view plugin did not load:" << loader.errorString();
    return loaded;
}

} // namespace

std::unique_ptr<WebView> WebView::create(QWidget* parent)
{
    if (factory())
        return factory()(parent);
    WebViewPlugin* p = plugin();
    return p ? p->createWebView(parent) : nullptr;
}

void WebView::setFactory(Factory f) { factory() = std::move(f); }

} // namespace platform
