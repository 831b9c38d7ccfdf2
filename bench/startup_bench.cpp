// Process start to the first paint of the window: the application (build/mubixHD, its root
// screen) beside a minimal Qt program that shows an empty window of the same size and links the
// same libraries (bench_startup_minimal_window). Each iteration starts the program afresh on the
// offscreen platform and waits for the "painted" line it writes at its first paint. The
// application runs in a home of its own that an unmeasured first start has set up, against a
// service address that refuses connections, so nothing it waits for lies outside the machine.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QString beside(const QString& relative)
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative).absoluteFilePath();
}

QTemporaryDir& appHome()
{
    static QTemporaryDir home;
    return home;
}

// Starts the program and waits for its first paint; the nanoseconds it took, or -1.
qint64 timeToFirstPaint(const QString& program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MUBIX_QUIT_ON_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MUBIX_HOME"), appHome().path());
    env.insert(QStringLiteral("MUBIX_SERVICE"), QStringLiteral("http://127.0.0.1:9"));
    process.setProcessEnvironment(env);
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

void run(benchmark::State& state, const QString& program)
{
    if (timeToFirstPaint(program) < 0) { // the unmeasured first start
        state.SkipWithError("the program did not paint");
        return;
    }
    for (auto _ : state) {
        const qint64 ns = timeToFirstPaint(program);
        if (ns < 0) {
            state.SkipWithError("the program did not paint");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}

void BM_StartToFirstPaint_MinimalWindow(benchmark::State& state)
{
    run(state, beside(QStringLiteral("bench_startup_minimal_window")));
}

void BM_StartToFirstPaint_Application(benchmark::State& state) { run(state, beside(QStringLiteral("../mubixHD"))); }

} // namespace

BENCHMARK(BM_StartToFirstPaint_MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartToFirstPaint_Application)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
