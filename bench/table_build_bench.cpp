// What a table costs to build as its rows or sections grow: one iteration loads a table of the
// given size into a window (every section titled, so every section has a header) and draws its
// first frame. The larger sizes report their cost beside that of 10,000 ("x_10k"; the bound is 10),
// and how long a quit asked while the load is queued waits for it. Runs offscreen.
#include "OffscreenBenchMain.h"
#include "ui/Label.h"
#include "ui/Scene.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <map>

namespace {

enum Shape { Rows = 0, Sections = 1 };

// `count` rows in one section, or `count` sections of one row each.
struct Source : ui::TableViewDataSource {
    Shape shape = Rows;
    int count = 0;

    int numberOfSections(ui::TableView*) override { return shape == Rows ? 1 : count; }
    int numberOfRows(ui::TableView*, int) override { return shape == Rows ? count : 1; }
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override
    {
        ui::TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("row"));
        cell->textLabel()->setText(QStringLiteral("row %1-%2").arg(path.section).arg(path.row));
        return cell;
    }
    QString titleForHeader(ui::TableView*, int section) override { return QStringLiteral("Section %1").arg(section); }
};

// Mean seconds of one build, by shape and size, for the ratio of the larger sizes.
std::map<std::pair<int, int>, double> g_meanSeconds;

void render(ui::Window& window, QImage& frame)
{
    QPainter painter(&frame);
    window.viewScene()->render(&painter, QRectF(0, 0, 1024, 768), QRectF(0, 0, 1024, 768));
}

ui::TableView* buildTable(ui::Window& window, Source& source)
{
    auto* table = new ui::TableView(QRectF(0, 0, 1024, 768));
    window.rootView()->addSubview(table);
    table->setDataSource(&source);
    table->reloadData();
    return table;
}

void BM_BuildTable(benchmark::State& state)
{
    Source source;
    source.shape = Shape(state.range(0));
    source.count = int(state.range(1));
    ui::Window window;
    QImage frame(1024, 768, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer clock;
    qint64 nanos = 0;
    for (auto _ : state) {
        clock.start();
        ui::TableView* table = buildTable(window, source);
        render(window, frame);
        nanos += clock.nsecsElapsed();
        state.PauseTiming();
        delete table;
        state.ResumeTiming();
    }
    const double mean = double(nanos) / 1e9 / double(state.iterations());
    g_meanSeconds[{source.shape, source.count}] = mean;
    const auto small = g_meanSeconds.find({source.shape, 10000});
    if (source.count > 10000 && small != g_meanSeconds.end())
        state.counters["x_10k"] = mean / small->second;
}

// A quit asked while a load waits in the queue: the time from the ask to the end of the loop.
void BM_QuitBehindBuild(benchmark::State& state)
{
    Source source;
    source.shape = Sections;
    source.count = int(state.range(0));
    ui::Window window;
    ui::TableView* table = nullptr;
    double waitedMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(0, &window, [&] { table = buildTable(window, source); });
        QElapsedTimer asked;
        QTimer::singleShot(0, &loop, [&] { loop.quit(); });
        asked.start();
        loop.exec();
        waitedMs = qMax(waitedMs, asked.nsecsElapsed() / 1e6);
        state.PauseTiming();
        delete table;
        table = nullptr;
        state.ResumeTiming();
    }
    state.counters["quit_wait_ms"] = waitedMs;
}

} // namespace

BENCHMARK(BM_BuildTable)
    ->ArgNames({"sections", "n"})
    ->Args({Rows, 10000})
    ->Args({Rows, 100000})
    ->Args({Sections, 10000})
    ->Args({Sections, 100000})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuitBehindBuild)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
