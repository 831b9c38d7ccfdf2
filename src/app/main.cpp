#include "platform/InstanceLock.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/StartRefusal.h"
#include "ui/FirstPaintProbe.h"
#include "ui/Window.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the main loop normally, so that shutdown runs and the status is 0.
void quitOnSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mubixHD"));
    // One instance per home: a second would fight the first over its files and bus name.
    platform::InstanceLock instanceLock;
    if (!instanceLock.tryLock()) {
        StartRefusal::show(instanceLock.message());
        return 1;
    }
    quitOnSignals(app);

    // Every subsystem comes up in one order; the window shows the root screen when start() returns.
    AppDelegate delegate;
    delegate.start();
    ui::FirstPaintProbe::installIfAsked(delegate.window()->viewport());
    const int status = app.exec();
    // Threads and timers end while the objects they use are there, before static ones go.
    delegate.shutdown();
    return status;
}
