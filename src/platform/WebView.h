#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

// A web page shown in a native widget of the window (activity pages, the share platforms'
// authorisation pages). The web engine lives in a plugin that the first view loads, so a start
// of the application that shows no page never pays for it. Main thread only.
class WebView {
public:
    struct Listener {
        std::function<void()> loadStarted;
        // The page loaded (ok) or could not be had (not ok: the view shows the engine's error).
        std::function<void(bool ok)> loadFinished;
        // The load ended without leaving the page shown before: the page refused to go there,
        // the address was none a web page opens, or another load took its place. Not a failure.
        std::function<void()> loadStopped;
        // Asked before the page follows a link, a form or a redirect; false keeps it where it is.
        std::function<bool(const QUrl& url)> shouldNavigate;
    };
    using Factory = std::function<std::unique_ptr<WebView>(QWidget* parent)>;
    // What keeps the web engine from running here: it would end the whole process at its first
    // page (or, short of shared memory, fail its pages as if the network had).
    enum class EngineProblem { None, SharedMemoryReadOnly, SharedMemoryFull, SharedMemoryUnusable, FilesMissing };

    virtual ~WebView() = default;

    // The widget to place over the page's frame; a child of the parent it was made for.
    virtual QWidget* widget() = 0;
    virtual void setListener(Listener listener) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

    // A new view from the web engine plugin, which the first call loads; null when there is no
    // plugin or it does not load (said once in the log), or when the engine could not run now
    // (engineProblem(): its files or its shared memory, looked at before every view, as the user
    // may mend them meanwhile). The plugin lies in a "plugins" folder beside the executable or
    // above it, as the build tree places it.
    static std::unique_ptr<WebView> create(QWidget* parent);
    // Why the last create() made no view, when it was the engine's problem; else None.
    static EngineProblem engineProblem();
    // Tests may put another maker behind create(); an empty one restores the plugin.
    static void setFactory(Factory factory);
    // Whether the web engine plugin was loaded in this process (a page was shown in the window).
    static bool engineLoaded();
    // The process ends once the application has shut down, without the web engine's teardown:
    // the views made so far are left as they are for that end, out of the window's widgets, and
    // no longer call their listeners. Tearing a page down at the quit was work the end throws
    // away. Views made after this are torn down as before. Nothing to do when no page was shown.
    static void leaveToTheProcessEnd();
};

} // namespace platform
