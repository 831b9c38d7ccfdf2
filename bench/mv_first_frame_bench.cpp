// The first picture of a music video: from the player opened on its address to the first frame
// handed to the screen, through the MV proxy (a fresh video hash each time, so the proxy fetches
// from a loopback origin into a new cache file) against the same player reading the file.
// Goal: through the proxy within 1.5x of the file.
#include "BenchMedia.h"
#include "BenchRun.h"
#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "platform/AppHome.h"
#include "playback/MoviePlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The origin of the video on a loopback port (byte ranges answered by the server).
class Origin {
public:
    explicit Origin(const QByteArray& video)
        : m_video(video.toStdString())
    {
        m_server.Get("/v.mp4", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_video, "video/mp4");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Origin()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/v.mp4").arg(m_port); }
    qint32 size() const { return qint32(m_video.size()); }

private:
    std::string m_video;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Seconds from play() to the first frame shown on the main thread; negative when none came
// within 20 s or the player finished without one. The main thread waits in its event loop.
double firstFrame(const QString& address)
{
    QEventLoop loop;
    QElapsedTimer timer;
    std::atomic<double> shownAt{-1};
    auto player = MoviePlayer::create(); // goes before the loop its listener names
    MoviePlayer::Listener listener;
    listener.frameShown = [&](const QImage&) {
        if (shownAt < 0) {
            shownAt = timer.nsecsElapsed() / 1e9;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
    };
    listener.finished = [&](MoviePlayer::FinishReason) {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    player->setListener(listener);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    timer.start();
    player->play(address);
    if (shownAt < 0)
        loop.exec();
    player->stop();
    player.reset();
    return shownAt;
}

// The video the benchmarks play; empty, and the benchmark skipped with the reason, when it is
// neither built nor can be made.
QString video(benchmark::State& state)
{
    const QString file = BenchMedia::path(QStringLiteral("mv_4s.mp4"));
    if (file.isEmpty())
        state.SkipWithError("no video mv_4s.mp4: neither built with the tests nor made by ffmpeg");
    return file;
}

void BM_FirstFrameFromFile(benchmark::State& state)
{
    const QString file = video(state);
    if (file.isEmpty())
        return;
    // The process's first video also loads FFmpeg, once: not part of a first frame's time.
    firstFrame(file);
    for (auto _ : state) {
        const double s = firstFrame(file);
        if (s < 0) {
            state.SkipWithError("no frame from the file");
            break;
        }
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_FirstFrameFromFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(20));

void BM_FirstFrameThroughProxy(benchmark::State& state)
{
    const QString file = video(state);
    if (file.isEmpty())
        return;
    QTemporaryDir home;
    platform::AppHome::setOverride(home.path());
    platform::AppHome::ensureBaseFolders();
    const Origin origin(readAll(file));
    MVProxyServer::initDownloadProxy(0);
    int n = 0;
    for (auto _ : state) {
        const QString hash = QStringLiteral("%1").arg(++n, 32, 16, QLatin1Char('0'));
        const QString save = home.filePath(hash + QStringLiteral(".mp4"));
        QElapsedTimer timer;
        timer.start();
        const QString address =
            MVProxyServer::getProxyURLForMV(origin.url(), hash, origin.size(), QString(), save, origin.size() + 53529600);
        const double asked = timer.nsecsElapsed() / 1e9;
        const double s = address.isEmpty() ? -1 : firstFrame(address);
        if (s < 0) {
            state.SkipWithError("no frame through the proxy");
            break;
        }
        state.SetIterationTime(asked + s);
    }
    MVProxyServer::unbind();
    P2PMgr::shutdown();
    platform::AppHome::setOverride(QString());
}
BENCHMARK(BM_FirstFrameThroughProxy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations(20));

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::run(argc, argv);
}
