// Parsing one page of a song list reply into song records, the work done for every page a list
// screen loads.
#include "BenchRun.h"
#include "SongPage.h"

#include "catalogue/NetListProtocol.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray songPageBytes(int songs) { return QJsonDocument(songPage(songs)).toJson(QJsonDocument::Compact); }

void BM_SongListPage(benchmark::State& state)
{
    const QByteArray body = songPageBytes(int(state.range(0)));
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
