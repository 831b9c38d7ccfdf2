#include "library/DataPersistenceFactory.h"
#include "platform/InstanceLock.h"
#include "platform/AudioThread.h"
#include "platform/QuitSignal.h"
#include "platform/TraceLog.h"
#include "platform/WebView.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/StartRefusal.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "ui/FirstPaintProbe.h"
#include "ui/Window.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
// Set once the main loop listens to the pipe. A stop signal that comes before (while Qt loads its
// platform and connects to the display, which waits for as long as the display takes to answer,
// or while a refused start shows why) ends the process at once with status 0: nothing of the
// application's has started yet. The refusal's wait is not the main loop, which the quit ends.
std::atomic<bool> g_signalsHeard{false};

void onSignal(int)
{
    if (!g_signalsHeard.load())
        _exit(0);
    platform::QuitSignal::markAsked();
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT are caught first thing, before Qt's start: one that came meanwhile would end
// the process by the signal, not with status 0.
void catchStopSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("mubixHD: stop signals end the process without its end: socketpair");
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// From here on SIGTERM and SIGINT end the main loop normally, so that shutdown runs and the
// status is 0.
void quitOnSignals(QApplication& app)
{
    if (g_signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        app.quit();
    });
    g_signalsHeard = true;
}

// Once a page was shown, what is left of the quit after shutdown() is the web engine's teardown
// with the application object and the libraries: its profile and threads, the software OpenGL
// driver it loaded being unloaded, exit handlers and the freeing of everything still allocated.
// It waits for nothing outside; it is CPU work that made the quit twice as long (0.5 s against
// 0.25 s on a busy machine). None of it keeps anything: shutdown() has stored and stopped
// everything of ours, the work on the operation pool has ended and the database is closed
// (endTheWork), the engine's profile keeps nothing on disk, and the log goes out unbuffered. The
// home is given up, and the process ends without the rest.
[[noreturn]] void endWithoutTheWebEngineTeardown(platform::InstanceLock& lock, int status)
{
    lock.release();
    std::fflush(nullptr);
    std::_Exit(status);
}

// After shutdown(): the work still running on the operation pool is waited for (the application
// object's end would find none left), and the database, which nothing writes to from then on,
// closes: its write-ahead log is emptied into the file and goes with its index, where an end
// without the close (the database object is never destroyed) left both beside it in the home.
void endTheWork()
{
    OperationQueue::finishGlobalQueue();
    DataPersistenceFactory::dataPersistence()->close();
}

// Qt ends the process with exit() from inside the main loop when its connection to the display
// breaks (the X server went). The application's end never runs then, and the static objects go
// while its threads still use them: the push receiver's call on the session bus, whose connection
// had gone before it, crashed the process, and the crash's report held it for seconds, a SIGTERM
// meanwhile unheard. An exit() before main() has ended the application ends the process here, at
// once, with exit()'s status. What the application keeps is on disk already: the queue keeper's
// copy of the play queue, committed rows, downloads that resume from their partial files.
std::atomic<bool> g_applicationEnded{false};

void endAtOnceUnlessTheApplicationEnded(int status, void* lock)
{
    // A setting stored after shutdown() (by an object main() destroyed) or with no end at all is
    // put in place before the process goes: it was answered as saved.
    ConfigProtocol::finishWrites(std::chrono::seconds(1));
    if (g_applicationEnded)
        return;
    std::fprintf(stderr, "mubixHD: ended from inside the main loop (status %d), without the application's end\n",
                 status);
    static_cast<platform::InstanceLock*>(lock)->release();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    // Two malloc arenas for every thread, before any thread starts. glibc gives each new thread an
    // arena of its own up to eight a core, and the HTTP replies and pictures of a screen are
    // handled on thirty-odd pool threads: their arenas kept some 3 MB more resident on the
    // library tab. The threads allocate little at a time: the library home's benchmark (pictures
    // loading while frames are drawn) runs no slower with two.
    mallopt(M_ARENA_MAX, 2);
    catchStopSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mubixHD"));
    // One instance per home: a second would fight the first over its files and bus name.
    platform::InstanceLock instanceLock;
    if (!instanceLock.tryLock()) {
        StartRefusal::show(instanceLock.message());
        return 1;
    }
    quitOnSignals(app);
    on_exit(endAtOnceUnlessTheApplicationEnded, &instanceLock);
    platform::AudioThread::setLateExitRegistration(
        [&instanceLock] { on_exit(endAtOnceUnlessTheApplicationEnded, &instanceLock); });
    // Opened once the home is this instance's: a refused second start leaves the first's file.
    platform::TraceLog::open();

    // Every subsystem comes up in one order; the window shows the root screen when start() returns.
    AppDelegate delegate;
    delegate.start();
    ui::FirstPaintProbe::installIfAsked(delegate.window()->viewport());
    const int status = app.exec();
    // A page shown in the window stays as it is for the process's end below: tearing the web
    // engine's page down as the window's widgets go was work the end throws away.
    const bool endsWithoutTheEngine = platform::WebView::engineLoaded();
    if (endsWithoutTheEngine)
        platform::WebView::leaveToTheProcessEnd();
    // Threads and timers end while the objects they use are there, before static ones go.
    delegate.shutdown();
    g_applicationEnded = true;
    endTheWork();
    // An audio thread held by a sound server that stopped answering holds the lock of the
    // server's client, whose static teardown would abort the process on it.
    if (endsWithoutTheEngine || platform::AudioThread::leftBehind())
        endWithoutTheWebEngineTeardown(instanceLock, status);
    return status;
}
