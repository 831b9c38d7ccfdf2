// Parsing one page of a song list reply into song records, the work done for every page a list
// screen loads.
#include "BenchRun.h"

#include "catalogue/NetListProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

QByteArray songPage(int songs)
{
    QJsonArray data;
    for (int i = 0; i < songs; ++i)
        data.append(QJsonObject{{"filename", QString("Singer %1 - Title %1【Live】").arg(i)},
                                {"hash", QString("%1").arg(i, 32, 16, QChar('0'))},
                                {"size", 4000000 + i},
                                {"m4asize", 0},
                                {"bitrate", 128},
                                {"extname", "mp3"},
                                {"timelength", 215},
                                {"owner", 3},
                                {"mvhash", ""},
                                {"feetype", 0},
                                {"320hash", ""},
                                {"320size", 0}});
    return QJsonDocument(QJsonObject{{"status", 1}, {"error", ""}, {"recordcount", songs}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

void BM_SongListPage(benchmark::State& state)
{
    const QByteArray body = songPage(int(state.range(0)));
    for (auto _ : state) {
        auto reply = NetListProtocol::TokenSongData(body);
        if (!reply || reply->songs.size() != state.range(0)) {
            state.SkipWithError("the page did not parse into its songs");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_SongListPage)->Arg(30)->Arg(100);

} // namespace

MUBIX_BENCHMARK_MAIN();
