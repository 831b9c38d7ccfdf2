// Frames per second and memory of the song list table scrolled from its first row to its last,
// and of the now-playing wave icon while it animates. Runs offscreen.
#include "commonview/HDSimpleTableView.h"
#include "commonview/NowPlayIconWaveView.h"
#include "OffscreenBenchMain.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "ui/Scene.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Resident memory of the process in MB, now ("VmRSS") or at its peak since the last reset ("VmHWM").
double memoryMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Starts a new peak: the kernel sets the peak to what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QList<CellInfoPtr> records(int n)
{
    QList<CellInfoPtr> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto song = std::make_shared<SongInfo>();
        song->setFileName(QStringLiteral("歌手 %1 - 第 %2 首歌").arg(i % 97).arg(i + 1));
        song->setSongURL(QStringLiteral("http://songs.example/%1.mp3").arg(i));
        song->setStoreType(1);
        song->setBitrate(i % 3 ? 128 : 320);
        song->setIsnew(i % 5 == 0);
        list << std::make_shared<CellInfo>(song, song->fileName());
    }
    return list;
}

void renderWindow(ui::Window& window, QImage& frame)
{
    QPainter painter(&frame);
    window.viewScene()->render(&painter, QRectF(0, 0, 1024, 768), QRectF(0, 0, 1024, 768));
}

// One iteration is one frame: the list moves 48 pt (a brisk fling at 60 frames a second) and the
// window is drawn. The run is exactly one pass from the first row to the last.
void BM_ScrollSongTable(benchmark::State& state)
{
    const int rows = int(state.range(0));
    ui::Window window;
    auto* table = new HDSimpleTableView(QRectF(0, 0, 1024, 768));
    window.rootView()->addSubview(table);
    table->addCellInfos(records(rows));
    QImage frame(1024, 768, QImage::Format_ARGB32_Premultiplied);
    renderWindow(window, frame);
    const double before = memoryMB("VmRSS:");
    resetPeak();
    qreal y = 0;
    for (auto _ : state) {
        y += 48;
        table->m_tableView()->setContentOffset(QPointF(0, y));
        renderWindow(window, frame);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = memoryMB("VmHWM:");
    state.counters["scroll_growth_MB"] = memoryMB("VmHWM:") - before;
    state.counters["cells"] = table->m_tableView()->cellCount();
    state.counters["last_row_shown"] = table->m_tableView()->indexPathsForVisibleRows().value(0).row;
    delete table;
}
// One pass from the first row to the last of a table of that many rows of 50 pt, 48 pt a frame.
const benchmark::IterationCount kFramesOf100Rows = bench::iterations((100 * 50 - 768) / 48);
const benchmark::IterationCount kFramesOf10000Rows = bench::iterations((10000 * 50 - 768) / 48);
BENCHMARK(BM_ScrollSongTable)->Arg(100)->Iterations(kFramesOf100Rows)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollSongTable)->Arg(10000)->Iterations(kFramesOf10000Rows)->UseRealTime()->Unit(benchmark::kMillisecond);

// One iteration is one frame of a window showing the icon on a table of songs: the main loop
// takes the icon's pending update, then the window is drawn. The icon's worker runs on the
// system clock, so the bars change five times a second, as on screen.
void BM_WaveIconAnimating(benchmark::State& state)
{
    platform::Clock::setInstance(nullptr);
    ui::Window window;
    auto* table = new HDSimpleTableView(QRectF(0, 0, 1024, 768));
    window.rootView()->addSubview(table);
    table->addCellInfos(records(100));
    auto* icon = new NowPlayIconWaveView(QRectF(487, 364, 50, 40));
    window.rootView()->addSubview(icon);
    icon->setAlpha(1);
    QImage frame(1024, 768, QImage::Format_ARGB32_Premultiplied);
    resetPeak();
    QRectF last;
    int changes = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        renderWindow(window, frame);
        const QRectF level = icon->cells()[0]->viewWithTag(1)->frame();
        changes += level != last;
        last = level;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bar_changes_per_s"] = benchmark::Counter(changes, benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = memoryMB("VmHWM:");
    icon->setAlpha(0);
    delete icon;
    delete table;
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
}
BENCHMARK(BM_WaveIconAnimating)->MinTime(bench::minTime(3.0))->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
