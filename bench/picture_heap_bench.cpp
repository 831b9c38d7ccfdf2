// The memory one picture's decode holds at its peak, beside the bytes the decode counted for it
// (what it held its decode slot with, as a thread that watches the slots sees it), for 8-bit PNGs in rows of every
// shape, read scaled or at their size, and the probe's screenshots: the count is what the reader was measured to hold,
// and held_per_counted stays at or under 1. Every block the process allocates is counted (malloc and its kin are
// wrapped in this executable), so the peak is the heap's, whatever library holds it. A picture refused reports taken 0
// and counted 0. Without the wrapping (a sanitizer's build) peak_MB is -1.
#include "BenchRun.h"
#include "HeapCount.h"
#include "ProbePictures.h"
#include "UniformPng.h"

#include "foundation/PictureDecodeSlots.h"
#include "foundation/PictureDecoder.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>


namespace {

// Watches the bytes the decode slots hold, from a thread of its own, while it lives: the most it
// saw is the decode's count, once its slot is taken.
class SlotWatch {
public:
    SlotWatch()
        : m_watch([this] {
            while (!m_done)
                m_most = qMax(m_most.load(), PictureDecodeSlots::shared().heldBytes());
        })
    {
    }
    ~SlotWatch() { stop(); }
    qint64 stop()
    {
        m_done = true;
        if (m_watch.joinable())
            m_watch.join();
        return m_most;
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_most{0};
    std::thread m_watch;
};

struct Picture {
    std::string name;
    QByteArray bytes;
    QSize shown;
};

QByteArray png(int width, int height, UniformPng::ColourType type)
{
    QByteArray bytes = QByteArray::fromStdString(UniformPng::bytes(width, height, 8, type));
    // Weighs what a smooth photograph of its pixels weighs, so that it pays for them.
    return bytes + QByteArray(qMax<qint64>(qint64(width) * height / 16 - bytes.size(), 0), '\0');
}

std::vector<Picture> pictures()
{
    const auto probe = [](const char* mode) { return QByteArray::fromStdString(*ProbePictures::forMode(mode)->body); };
    std::vector<Picture> all;
    for (const QSize shown : {QSize(), QSize(150, 150)}) {
        const std::string at = shown.isEmpty() ? "/largest" : "/tile";
        all.push_back({"screenshot_2473x1096" + at, probe("wide"), shown});
        all.push_back({"screenshot_3024x1349" + at, probe("wider"), shown});
        for (const auto& [width, height] : std::vector<std::pair<int, int>>{
                 {4096, 4096}, {4096, 1024}, {4096, 1025}, {1024, 4096}, {9000, 1000}, {16000, 1040}, {1000000, 4}})
            all.push_back({"rgba_" + std::to_string(width) + "x" + std::to_string(height) + at,
                           png(width, height, UniformPng::Rgba), shown});
        all.push_back({"rgb_4096x2048" + at, png(4096, 2048, UniformPng::Rgb), shown});
    }
    return all;
}

void BM_PictureHeap(benchmark::State& state, const Picture& picture)
{
    bool taken = false;
    double peakMB = -1;
    qint64 counted = 0;
    for (auto _ : state) {
        SlotWatch watch;
#if MUBIX_HEAP_WRAPPED
        const long long before = g_live;
        g_peak = before;
#endif
        taken = !PictureDecoder::decode(picture.bytes, picture.shown).isNull();
#if MUBIX_HEAP_WRAPPED
        peakMB = double(g_peak - before) / (1024 * 1024);
#endif
        counted = watch.stop();
    }
    state.counters["taken"] = taken ? 1 : 0;
    state.counters["peak_MB"] = peakMB;
    state.counters["counted_MB"] = double(counted) / (1024 * 1024);
    state.counters["held_per_counted"] = counted > 0 && peakMB >= 0 ? peakMB * 1024 * 1024 / double(counted) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    static const std::vector<Picture> all = pictures();
    for (const Picture& picture : all)
        benchmark::RegisterBenchmark(("BM_PictureHeap/" + picture.name).c_str(), BM_PictureHeap, picture)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return bench::run(argc, argv);
}
