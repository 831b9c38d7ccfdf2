// The memory a lyric costs at each play, beside the demo lyric (the anchor): the keeper's check of
// the answer, then the now-playing screen's two views loading it, as a play does. held_MB is what
// the views hold afterwards, peak_MB the most the heap held above its start on the way; taken is 1
// when the views have its rows. The other lyrics meet a bound of the reader at every unit at once:
// "each_unit" every bound of rows, words and row length the reader once had alone (500 rows of
// 200 words of 73 letters, 8 MB of text), "most_words" and "most_rows" the text, words and rows
// the reader's bounds take now, at once. Every block the process allocates is counted (HeapCount.h); without the
// wrapping (a sanitizer's build) the figures are -1. A lyric the reader must take that it does
// not fails the run.
#include "BenchRun.h"
#include "BenchHome.h"
#include "HeapCount.h"

#include "DemoLyrics.h"
#include "VlrWriter.h"

#include "foundation/fileengine.h"
#include "lyrics/LyricFlags.h"
#include "lyrics/MultilineLyric.h"
#include "lyrics/TowlineLyric.h"
#include "lyrics/vlr.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Lyric {
    const char* name;
    std::string file;
    bool mustBeTaken;
};

// A lyric the reader must take that it did not: the process fails.

// Rows of as many words each, their letters as many as fill the text the reader takes.
std::string filled(std::size_t rows, std::size_t words)
{
    const std::size_t tags = VlrWriter::text(DemoLyrics::wordyRows(rows, words, 1)).size() - rows * words;
    const std::size_t letters = (std::size_t(vlr::kMaxCharacters) - qMin(tags, std::size_t(vlr::kMaxCharacters))) / (rows * words);
    return VlrWriter::pack(VlrWriter::text(DemoLyrics::wordyRows(rows, words, qMax<std::size_t>(letters, 1))));
}

void BM_LyricHeldAtPlay(benchmark::State& state, const Lyric& lyric)
{
    const QString name = QStringLiteral("heap.vlr");
    QFile out(fileengine::lyricPath() + u'/' + name);
    if (!out.open(QIODevice::WriteOnly) || out.write(lyric.file.data(), qint64(lyric.file.size())) < 0) {
        state.SkipWithError("cannot write the lyric");
        return;
    }
    out.close();
    const QByteArray bytes = QByteArray::fromStdString(lyric.file);
    double heldMB = -1;
    double peakMB = -1;
    bool taken = false;
    qsizetype text = 0;
    for (auto _ : state) {
#if MUBIX_HEAP_WRAPPED
        const long long before = g_live;
        g_peak = before;
#endif
        text = vlr::textOfFile(bytes).size();
        // The screen's two views, as it builds them at 1024 x 768.
        auto two = std::make_unique<TowlineLyric>(QRectF(0, 0, 834, 100));
        auto multi = std::make_unique<MultilineLyric>(QRectF(0, 0, 984, 388));
        two->setLyric(name);
        multi->setLyric(name);
        taken = two->model().rowCount() > 0 && multi->model().rowCount() > 0;
#if MUBIX_HEAP_WRAPPED
        heldMB = double(g_live - before) / (1024 * 1024);
        peakMB = double(g_peak - before) / (1024 * 1024);
#endif
    }
    if (lyric.mustBeTaken && !taken) {
        state.SkipWithError("the views did not take the lyric");
    }
    state.counters["taken"] = taken ? 1 : 0;
    state.counters["text_MB"] = double(text) * 2 / (1024 * 1024);
    state.counters["held_MB"] = heldMB;
    state.counters["peak_MB"] = peakMB;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchHome home;
    g_isPlayView = true;
    const DemoCatalogue catalogue = DemoCatalogue::standard();
    static const Lyric lyrics[] = {
        {"demo", DemoLyrics::file(catalogue.songs()[1]), true},
        {"each_unit", VlrWriter::pack(VlrWriter::text(DemoLyrics::wordyRows(500, 200, 73))), false},
        // Every word the reader takes, in rows as long as it takes.
        {"most_words", filled(std::size_t(vlr::kMaxCharacters / vlr::kMaxRowCharacters + 1),
                              std::size_t(vlr::kMaxWords / (vlr::kMaxCharacters / vlr::kMaxRowCharacters + 1))),
         true},
        // Every row the reader takes (the header's five lines and the piece after the last line
        // end among them), with the words of all.
        {"most_rows",
         filled(std::size_t(vlr::kMaxRows - LyricModel::kHeaderLines - 1),
                std::size_t(vlr::kMaxWords / (vlr::kMaxRows - LyricModel::kHeaderLines - 1))),
         true},
    };
    for (const Lyric& lyric : lyrics)
        benchmark::RegisterBenchmark((std::string("BM_LyricHeldAtPlay/") + lyric.name).c_str(), BM_LyricHeldAtPlay,
                                     lyric)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return bench::run(argc, argv);
}
