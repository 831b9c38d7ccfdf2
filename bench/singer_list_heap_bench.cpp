// The memory the reader of the singer image list spends on a list, beside a list as the service
// sends it (the anchor): peak_MB is the most the heap held above its start while the list was
// read, times_list that against the list's own bytes, read 1 when the list was taken. The other
// lists are some 8 MiB and refused for what their addresses would hold, their bytes in one text:
// the folder ("folder"), an entry's file name ("file_name") or the singer's name ("singer"). Every
// block the process allocates is counted (HeapCount.h); without the wrapping (a sanitizer's
// build) the figures are -1.
#include "BenchRun.h"
#include "HeapCount.h"

#include "catalogue/FullImageResponseHD.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

// As long as a list may be with the rest of the list around it.
constexpr qsizetype kLongText = 8 * 1024 * 1024 - 512;

QByteArray list(const QByteArray& folder, const QByteArray& fileName, const QByteArray& singer)
{
    return "<r><FileDir>" + folder + "</FileDir><ImageInfos><ImageInfo><n>" + fileName + "</n><s>" + singer
        + "</s></ImageInfo><ImageInfo><n>zyxwvuts.jpg</n><s>Other</s></ImageInfo></ImageInfos></r>";
}

void BM_SingerListRead(benchmark::State& state, const QByteArray& xml)
{
    double peakMB = -1;
    bool read = false;
    for (auto _ : state) {
#if MUBIX_HEAP_WRAPPED
        const long long before = g_live;
        g_peak = before;
#endif
        const FullImageResponseHD reply(xml);
        read = reply.status == 0;
#if MUBIX_HEAP_WRAPPED
        peakMB = double(g_peak - before) / (1024 * 1024);
#endif
    }
    state.counters["read"] = read ? 1 : 0;
    state.counters["peak_MB"] = peakMB;
    state.counters["times_list"] = peakMB < 0 ? -1 : peakMB * 1024 * 1024 / double(xml.size());
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray longText(kLongText, 'd');
    static const std::pair<const char*, QByteArray> lists[] = {
        {"anchor", list("http://img.example/", "abcdefgh0123456789.jpg", "Demo Band")},
        {"folder", list(longText, "abcdefgh0123456789.jpg", "Demo Band")},
        {"file_name", list("http://img.example/", longText, "Demo Band")},
        {"singer", list("http://img.example/", "abcdefgh0123456789.jpg", longText)},
    };
    for (const auto& [name, xml] : lists)
        benchmark::RegisterBenchmark((std::string("BM_SingerListRead/") + name).c_str(), BM_SingerListRead, xml)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return bench::run(argc, argv);
}
