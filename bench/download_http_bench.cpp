// 20 songs of 5 MB downloaded by the download manager over HTTP from the demo service on
// loopback (queued, fetched one after another, placed in the song folder and entered into the
// library), beside the curl command fetching the same files one after another in one run.
#include "BenchHome.h"
#include "DemoService.h"

#include "download/DownloadMgr.h"

#include <benchmark/benchmark.h>


#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kSongs = 20;
constexpr int kSongBytes = 5 * 1024 * 1024;

DemoService* g_service = nullptr;

QString hashOf(int i) { return QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')); }

QString urlOf(int i)
{
    return QString::fromStdString(g_service->catalogue().url(DemoCatalogue::kSongsPath)) + hashOf(i) + QStringLiteral(".mp3");
}

void addSongs(DemoCatalogue& catalogue)
{
    for (int i = 0; i < kSongs; ++i) {
        DemoSong song;
        song.title = "bench " + std::to_string(i);
        song.hash = hashOf(i).toStdString();
        song.mp3.resize(kSongBytes);
        for (size_t k = 0; k < song.mp3.size(); ++k)
            song.mp3[k] = char((k * 2654435761u >> 13) + unsigned(i));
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
        s->setStrFileHash(hashOf(i) + QString::number(round));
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

void BM_DownloadManagerHttp(benchmark::State& state)
{
    static int round = 0; // the names stay new across the runs of the benchmark
    for (auto _ : state) {
        const auto mgr = DownloadMgr::downloadMgr();
        const qsizetype before = mgr->finishDownTask().size();
        mgr->addBatchDownTask(songs(round++));
        while (mgr->allTaskCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (mgr->finishDownTask().size() != before + kSongs) {
            state.SkipWithError("not every song finished");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * qint64(kSongs) * kSongBytes);
}

void BM_CurlCommandOneAfterAnother(benchmark::State& state)
{
    QTemporaryDir out;
    QStringList args{QStringLiteral("-s"), QStringLiteral("--fail")};
    for (int i = 0; i < kSongs; ++i)
        args << QStringLiteral("-o") << out.filePath(QStringLiteral("%1.mp3").arg(i)) << urlOf(i);
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), args);
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kSongs) * kSongBytes);
}

} // namespace

BENCHMARK(BM_DownloadManagerHttp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_CurlCommandOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchHome home;

    DemoCatalogue catalogue = DemoCatalogue::standard();
    addSongs(catalogue);
    DemoService service(std::move(catalogue));
    if (service.bind(0) <= 0)
        return 1;
    service.router().start();
    g_service = &service;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DownloadMgr::resetInstance();
    service.router().stop();
    return 0;
}
