// Process start to the first paint of the window: the application (build/mubixHD, its root
// screen) beside a minimal Qt program that shows an empty window of the same size and links Qt
// Widgets alone (bench_startup_minimal_window): the libraries the application loads before its
// window are part of its start. Each iteration starts the program afresh and
// waits for the "painted" line it writes at its first paint. The application runs in a home of
// its own that an unmeasured first start has set up, against a service address that refuses
// connections, so nothing it waits for lies outside the machine.
//
// Each program is measured on the offscreen platform and on a real X display (an Xvfb server the
// benchmark starts, where a first paint follows the window's mapping): only there does the
// platform load what a desktop start loads, OpenGL among it. Under X the peak resident memory of
// the first 10 s of each program is measured too (counter peak_rss_MiB, the highest of the runs).
//
// The library tab's peak is measured as a user meets it: the application starts in a new home
// against the demo service (tools/demo-service, on a free loopback port) and the library tab is
// tapped 4 s after the start (with xdotool), so its banner, grids and their pictures load from the
// service; the counters give the highest and the lowest peak of the runs.
#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A program that runs beside the benchmark for the whole run, stopped when the run ends.
class KeptProcess {
public:
    ~KeptProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

protected:
    QProcess m_process;
};

// An Xvfb server on the first free display from :90, for the whole run; empty when the machine
// has no Xvfb.
class XServer : KeptProcess {
public:
    static const QString& display()
    {
        static XServer server;
        return server.m_display;
    }

private:
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        for (int n = 90; n < 130; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_process.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            for (int i = 0; i < 100 && m_process.state() != QProcess::NotRunning; ++i) {
                if (QFile::exists(socket)) {
                    m_display = QStringLiteral(":%1").arg(n);
                    return;
                }
                QThread::msleep(50);
            }
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString m_display;
};

enum class Platform { Offscreen, X };

QString beside(const QString& relative)
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative).absoluteFilePath();
}

QString minimalWindow() { return beside(QStringLiteral("bench_startup_minimal_window")); }
QString application() { return beside(QStringLiteral("../mubixHD")); }

// A loopback port that nothing listens on at the moment of asking.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// The demo service, as scripts/run-app.sh starts it, on a free loopback port for the whole run;
// its address is empty when it did not start.
class DemoService : KeptProcess {
public:
    static const QString& address()
    {
        static DemoService service;
        return service.m_address;
    }

private:
    DemoService()
    {
        const int port = freePort();
        if (port <= 0 || !m_accounts.isValid())
            return;
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MUBIX_SERVICE"), address);
        env.insert(QStringLiteral("MUBIX_DEMO_ACCOUNTS"), m_accounts.filePath(QStringLiteral("accounts.txt")));
        m_process.setProcessEnvironment(env);
        // It logs every request it serves.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(beside(QStringLiteral("../tools/demo-service/demo-service")), {});
        // The service makes its songs before it listens.
        for (int i = 0; i < 600 && m_process.state() != QProcess::NotRunning; ++i) {
            if (accepts(port)) {
                m_address = address;
                return;
            }
            QThread::msleep(50);
        }
    }

    QTemporaryDir m_accounts;
    QString m_address;
};

QTemporaryDir& appHome()
{
    static QTemporaryDir home;
    return home;
}

QProcessEnvironment environment(Platform platform, bool quitOnFirstPaint, const QString& home = appHome().path(),
                                const QString& service = QStringLiteral("http://127.0.0.1:9"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (quitOnFirstPaint)
        env.insert(QStringLiteral("MUBIX_QUIT_ON_FIRST_PAINT"), QStringLiteral("1"));
    if (platform == Platform::X) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), XServer::display());
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    env.insert(QStringLiteral("MUBIX_HOME"), home);
    env.insert(QStringLiteral("MUBIX_SERVICE"), service);
    return env;
}

// Starts the program and waits for its first paint; the nanoseconds it took, or -1.
qint64 timeToFirstPaint(const QString& program, Platform platform)
{
    QProcess process;
    process.setProcessEnvironment(environment(platform, true));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray out;
    while (!out.contains("painted\n")) {
        if (!process.waitForReadyRead(20000))
            break;
        out += process.readAllStandardOutput();
    }
    const qint64 ns = out.contains("painted\n") ? clock.nsecsElapsed() : -1;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    return ns;
}

// The library tab: the fourth icon of the window's left column, in screen pixels (the window lies
// at the screen's top left corner), tapped this long after the start.
constexpr int kLibraryTabX = 41;
constexpr int kLibraryTabY = 272;
constexpr qint64 kLibraryTapAfterMs = 4000;
constexpr qint64 kMeasuredMs = 10000;

bool xdotool(const QStringList& arguments, int waitMs)
{
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), XServer::display());
    xdotool.setProcessEnvironment(env);
    xdotool.setStandardOutputFile(QProcess::nullDevice());
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(waitMs)) {
        xdotool.kill();
        xdotool.waitForFinished();
        return false;
    }
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// Waits until the process shows a window: a tap before that would land on the bare screen.
bool windowShown(qint64 pid, int waitMs)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(pid)},
                   waitMs);
}

bool tapOnScreen(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                    QStringLiteral("1")},
                   5000);
}

// The peak resident set of the program in its first 10 s (VmHWM), in KiB, or -1. With
// tapLibraryTab the library tab is tapped on the way, once the window shows (-1 if it did not).
qint64 peakRssInFirstTenSeconds(const QString& program, const QProcessEnvironment& env, bool tapLibraryTab = false)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(20000))
        return -1;
    bool tapped = !tapLibraryTab;
    if (tapLibraryTab && windowShown(process.processId(), int(kMeasuredMs))) {
        QThread::msleep(quint64(std::max<qint64>(0, kLibraryTapAfterMs - clock.elapsed())));
        tapped = tapOnScreen(kLibraryTabX, kLibraryTabY);
    }
    QThread::msleep(quint64(std::max<qint64>(0, kMeasuredMs - clock.elapsed())));
    qint64 kib = -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                kib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    return tapped ? kib : -1;
}

bool displayReady(benchmark::State& state, Platform platform)
{
    if (platform == Platform::X && XServer::display().isEmpty()) {
        state.SkipWithError("no Xvfb on this machine");
        return false;
    }
    return true;
}

void run(benchmark::State& state, const QString& program, Platform platform)
{
    if (!displayReady(state, platform))
        return;
    if (timeToFirstPaint(program, platform) < 0) { // the unmeasured first start
        state.SkipWithError("the program did not paint");
        return;
    }
    for (auto _ : state) {
        const qint64 ns = timeToFirstPaint(program, platform);
        if (ns < 0) {
            state.SkipWithError("the program did not paint");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}

void peakRss(benchmark::State& state, const QString& program)
{
    if (!displayReady(state, Platform::X))
        return;
    qint64 highest = 0;
    for (auto _ : state) {
        const qint64 kib = peakRssInFirstTenSeconds(program, environment(Platform::X, false));
        if (kib < 0) {
            state.SkipWithError("the program's memory could not be read");
            return;
        }
        highest = std::max(highest, kib);
        state.SetIterationTime(10);
    }
    state.counters["peak_rss_MiB"] = double(highest) / 1024.0;
}

// The application against the demo service, each run in a new home, the library tab tapped.
void peakRssOnLibraryTab(benchmark::State& state)
{
    if (!displayReady(state, Platform::X))
        return;
    if (DemoService::address().isEmpty()) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    qint64 highest = 0;
    qint64 lowest = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        const qint64 kib = peakRssInFirstTenSeconds(
            application(), environment(Platform::X, false, home.path(), DemoService::address()), true);
        if (kib < 0) {
            state.SkipWithError("the library tab was not tapped (is xdotool installed?) or the memory not read");
            return;
        }
        highest = std::max(highest, kib);
        lowest = lowest == 0 ? kib : std::min(lowest, kib);
        state.SetIterationTime(10);
    }
    state.counters["peak_rss_MiB"] = double(highest) / 1024.0;
    state.counters["lowest_peak_rss_MiB"] = double(lowest) / 1024.0;
}


void BM_StartToFirstPaint_MinimalWindow(benchmark::State& state) { run(state, minimalWindow(), Platform::Offscreen); }
void BM_StartToFirstPaint_Application(benchmark::State& state) { run(state, application(), Platform::Offscreen); }
void BM_StartToMappedWindow_X_MinimalWindow(benchmark::State& state) { run(state, minimalWindow(), Platform::X); }
void BM_StartToMappedWindow_X_Application(benchmark::State& state) { run(state, application(), Platform::X); }
void BM_PeakRssFirstTenSeconds_X_MinimalWindow(benchmark::State& state) { peakRss(state, minimalWindow()); }
void BM_PeakRssFirstTenSeconds_X_Application(benchmark::State& state) { peakRss(state, application()); }
void BM_PeakRssFirstTenSeconds_X_LibraryTab(benchmark::State& state) { peakRssOnLibraryTab(state); }

} // namespace

// Starts of each program measured, and runs of its first ten seconds.
const benchmark::IterationCount kStarts = bench::iterations(15);
const benchmark::IterationCount kPeaks = bench::iterations(2);
const benchmark::IterationCount kLibraryTabPeaks = bench::iterations(5);

BENCHMARK(BM_StartToFirstPaint_MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStarts);
BENCHMARK(BM_StartToFirstPaint_Application)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStarts);
BENCHMARK(BM_StartToMappedWindow_X_MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStarts);
BENCHMARK(BM_StartToMappedWindow_X_Application)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStarts);
BENCHMARK(BM_PeakRssFirstTenSeconds_X_MinimalWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(kPeaks);
BENCHMARK(BM_PeakRssFirstTenSeconds_X_Application)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(kPeaks);
BENCHMARK(BM_PeakRssFirstTenSeconds_X_LibraryTab)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(kLibraryTabPeaks);

MUBIX_BENCHMARK_MAIN();
