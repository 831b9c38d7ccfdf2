// 20 songs of 5 MB downloaded by the download manager over HTTP from the demo service on
// loopback (queued, fetched one after another, placed in the song folder and entered into the
// library), beside the curl command fetching the same files one after another in one run.
#include "BenchHome.h"
#include "BenchRun.h"
#include "DemoService.h"

#include "download/DownloadMgr.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSongs = 20;
constexpr int kSongBytes = 5 * 1024 * 1024;
constexpr int kRoundBoundSeconds = 120;

DemoService* g_service = nullptr;
double g_managerSeconds = 0; // mean seconds of one round of the download manager

// A download is finished only with its song's digest, so each song is named by the MD5 of its file.
QStringList g_hashes;

QString hashOf(int i) { return g_hashes.value(i); }

QString urlOf(int i)
{
    return QString::fromStdString(g_service->catalogue().url(DemoCatalogue::kSongsPath)) + hashOf(i) + QStringLiteral(".mp3");
}

void addSongs(DemoCatalogue& catalogue)
{
    for (int i = 0; i < kSongs; ++i) {
        DemoSong song;
        song.title = "bench " + std::to_string(i);
        std::string mp3(kSongBytes, '\0');
        for (size_t k = 0; k < mp3.size(); ++k)
            mp3[k] = char((k * 2654435761u >> 13) + unsigned(i));
        song.setFile(std::move(mp3));
        g_hashes << QString::fromStdString(song.hash);
        catalogue.addSong(std::move(song));
    }
}

QList<SongInfoPtr> songs(int round)
{
    QList<SongInfoPtr> list;
    for (int i = 0; i < kSongs; ++i) {
        auto s = std::make_shared<SongInfo>();
        const QString name = QStringLiteral("bench-%1-%2").arg(round).arg(i);
        s->setFileName(name);
        s->setStrFileHash(hashOf(i));
        s->setSongURL(urlOf(i));
        s->setSongURLCheckTime(QDateTime::currentDateTime());
        s->setUrlFileType(SongInfo::KindMp3);
        s->setDownloadFileType(SongInfo::KindMp3);
        s->setFileSize(kSongBytes);
        s->setMp3FileSize(kSongBytes);
        list.append(s);
    }
    return list;
}

// The main thread waits in an event loop, as the application's does, rather than spinning
// beside the download on one of the two cores. A round that stalls fails the run rather than
// holding it for ever.
void waitForRound(DownloadMgr& mgr)
{
    const QDeadlineTimer bound{std::chrono::seconds(kRoundBoundSeconds)};
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (mgr.allTaskCount() == 0 || bound.hasExpired())
            loop.quit();
    });
    look.start(2);
    loop.exec();
}

void BM_DownloadManagerHttp(benchmark::State& state)
{
    static int round = 0; // the names stay new across the runs of the benchmark
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const auto mgr = DownloadMgr::downloadMgr();
        const qsizetype before = mgr->finishDownTask().size();
        mgr->addBatchDownTask(songs(round++));
        waitForRound(*mgr);
        if (mgr->allTaskCount() > 0) {
            state.SkipWithError("the downloads did not end within the round's bound");
            break;
        }
        if (mgr->finishDownTask().size() != before + kSongs) {
            state.SkipWithError("not every song finished");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * qint64(kSongs) * kSongBytes);
    if (state.iterations() > 0)
        g_managerSeconds = double(clock.nsecsElapsed()) / 1e9 / double(state.iterations());
}

void BM_CurlCommandOneAfterAnother(benchmark::State& state)
{
    QTemporaryDir out;
    QStringList args{QStringLiteral("-s"), QStringLiteral("--fail")};
    for (int i = 0; i < kSongs; ++i)
        args << QStringLiteral("-o") << out.filePath(QStringLiteral("%1.mp3").arg(i)) << urlOf(i);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), args);
        if (!curl.waitForFinished(kRoundBoundSeconds * 1000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kSongs) * kSongBytes);
    // The download manager's time for the 20 songs beside curl's, from the run above.
    if (g_managerSeconds > 0 && state.iterations() > 0)
        state.counters["manager_x"] = g_managerSeconds / (double(clock.nsecsElapsed()) / 1e9 / double(state.iterations()));
}

} // namespace

BENCHMARK(BM_DownloadManagerHttp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench::minTime(3));
BENCHMARK(BM_CurlCommandOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench::minTime(3));

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchHome home;
    if (!home.ready())
        return 1;

    DemoCatalogue catalogue = DemoCatalogue::standard();
    addSongs(catalogue);
    DemoService service(std::move(catalogue));
    if (service.bind(0) <= 0)
        return 1;
    service.router().start();
    g_service = &service;

    const int status = bench::run(argc, argv);
    DownloadMgr::resetInstance();
    service.router().stop();
    return status;
}
