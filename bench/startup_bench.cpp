// Process start to the first paint of the window: the application (build/mubixHD, its root
// screen) beside a minimal Qt program that shows an empty window of the same size and links the
// same libraries (bench_startup_minimal_window). Each iteration starts the program afresh and
// waits for the "painted" line it writes at its first paint. The application runs in a home of
// its own that an unmeasured first start has set up, against a service address that refuses
// connections, so nothing it waits for lies outside the machine.
//
// Each program is measured on the offscreen platform and on a real X display (an Xvfb server the
// benchmark starts, where a first paint follows the window's mapping): only there does the
// platform load what a desktop start loads, OpenGL among it. Under X the peak resident memory of
// the first 10 s of each program is measured too (counter peak_rss_MiB).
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

#include <cstdlib>
#include <signal.h>

namespace {

// An Xvfb server on the first free display from :90, for the whole run; empty when the machine
// has no Xvfb.
class XServer {
public:
    static const QString& display()
    {
        static XServer server;
        return server.m_display;
    }

    ~XServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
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

    QProcess m_process;
    QString m_display;
};

enum class Platform { Offscreen, X };

QString beside(const QString& relative)
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative).absoluteFilePath();
}

QTemporaryDir& appHome()
{
    static QTemporaryDir home;
    return home;
}

QProcessEnvironment environment(Platform platform, bool quitOnFirstPaint)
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
    env.insert(QStringLiteral("MUBIX_HOME"), appHome().path());
    env.insert(QStringLiteral("MUBIX_SERVICE"), QStringLiteral("http://127.0.0.1:9"));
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

// The peak resident set of the program in its first 10 s (VmHWM), in KiB, or -1.
qint64 peakRssInFirstTenSeconds(const QString& program, Platform platform)
{
    QProcess process;
    process.setProcessEnvironment(environment(platform, false));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted(20000))
        return -1;
    QThread::sleep(10);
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
    return kib;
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
        const qint64 kib = peakRssInFirstTenSeconds(program, Platform::X);
        if (kib < 0) {
            state.SkipWithError("the program's memory could not be read");
            return;
        }
        highest = std::max(highest, kib);
        state.SetIterationTime(10);
    }
    state.counters["peak_rss_MiB"] = double(highest) / 1024.0;
}

QString minimalWindow() { return beside(QStringLiteral("bench_startup_minimal_window")); }
QString application() { return beside(QStringLiteral("../mubixHD")); }

void BM_StartToFirstPaint_MinimalWindow(benchmark::State& state) { run(state, minimalWindow(), Platform::Offscreen); }
void BM_StartToFirstPaint_Application(benchmark::State& state) { run(state, application(), Platform::Offscreen); }
void BM_StartToMappedWindow_X_MinimalWindow(benchmark::State& state) { run(state, minimalWindow(), Platform::X); }
void BM_StartToMappedWindow_X_Application(benchmark::State& state) { run(state, application(), Platform::X); }
void BM_PeakRssFirstTenSeconds_X_MinimalWindow(benchmark::State& state) { peakRss(state, minimalWindow()); }
void BM_PeakRssFirstTenSeconds_X_Application(benchmark::State& state) { peakRss(state, application()); }

} // namespace

BENCHMARK(BM_StartToFirstPaint_MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartToFirstPaint_Application)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartToMappedWindow_X_MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartToMappedWindow_X_Application)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_PeakRssFirstTenSeconds_X_MinimalWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_PeakRssFirstTenSeconds_X_Application)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
