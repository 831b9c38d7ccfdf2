// Frames per second of the view layer: building and rendering a screen of 200 views, and
// rendering a table of 1,000 rows while it scrolls through them all. Runs offscreen.
#include "OffscreenBenchMain.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Scene.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QImage swatch(const QColor& color)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A page like the library home: a header bar, then a grid of tiles with an image, a title and a
// button each, 200 views in all.
void buildScreen(ui::View* root)
{
    auto* page = new ui::View(root->bounds());
    page->setBackgroundColor(QColor(0xEC, 0xE8, 0xE3));
    auto* header = new ui::Label(QRectF(0, 0, 1024, 44));
    header->setText(QStringLiteral("乐库"));
    header->setTextAlignment(Qt::AlignCenter);
    page->addSubview(header);
    const QImage art = swatch(QColor(0x0E, 0xA9, 0xE4));
    int views = 2;
    for (int i = 0; views < 200; ++i) {
        auto* tile = new ui::View(QRectF(20 + (i % 8) * 124, 60 + (i / 8) * 140, 110, 130));
        auto* image = new ui::ImageView(QRectF(5, 5, 100, 80));
        image->setImage(art);
        auto* title = new ui::Label(QRectF(5, 88, 100, 20));
        title->setFont(ui::Font::named(QStringLiteral("STHeitiSC-Light"), 14));
        title->setText(QStringLiteral("推荐歌单 %1").arg(i));
        auto* play = new ui::Button(QRectF(70, 105, 36, 22));
        play->setTitle(QStringLiteral("播放"));
        play->setBackgroundColor(QColor(0x0E, 0xA9, 0xE4));
        tile->addSubview(image);
        tile->addSubview(title);
        tile->addSubview(play);
        page->addSubview(tile);
        views += 6; // tile, image, title, button and the button's label and image view
    }
    root->addSubview(page);
}

void BM_BuildAndRenderScreenOf200Views(benchmark::State& state)
{
    ui::Window window;
    QImage frame(1024, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        buildScreen(window.rootView());
        QPainter painter(&frame);
        window.viewScene()->render(&painter, QRectF(0, 0, 1024, 768), QRectF(0, 0, 1024, 768));
        painter.end();
        state.PauseTiming();
        qDeleteAll(window.rootView()->subviews());
        state.ResumeTiming();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildAndRenderScreenOf200Views)->Unit(benchmark::kMillisecond);

struct Songs : ui::TableViewDataSource {
    int numberOfRows(ui::TableView*, int) override { return 1000; }
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override
    {
        ui::TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("song"));
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCell::Style::Subtitle, QStringLiteral("song"));
        cell->setBackgroundColor(path.row % 2 ? QColor(0xF8, 0xF4, 0xEF) : QColor(0xEE, 0xEB, 0xE7));
        cell->textLabel()->setText(QStringLiteral("第 %1 首 歌曲名称").arg(path.row + 1));
        cell->detailTextLabel()->setText(QStringLiteral("歌手 %1").arg(path.row % 37));
        return cell;
    }
};

// Each iteration scrolls 12 points and renders the whole window: one frame of a steady scroll.
void BM_ScrollTableOf1000Rows(benchmark::State& state)
{
    ui::Window window;
    Songs songs;
    auto* table = new ui::TableView(window.rootView()->bounds());
    table->setRowHeight(50);
    table->setDataSource(&songs);
    window.rootView()->addSubview(table);
    table->reloadData();
    const qreal end = table->maximumContentOffset().y();
    QImage frame(1024, 768, QImage::Format_ARGB32_Premultiplied);
    qreal y = 0;
    for (auto _ : state) {
        y = y + 12 > end ? 0 : y + 12;
        table->setContentOffset(QPointF(0, y));
        QPainter painter(&frame);
        window.viewScene()->render(&painter, QRectF(0, 0, 1024, 768), QRectF(0, 0, 1024, 768));
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells"] = table->cellCount();
    table->setDataSource(nullptr);
}
BENCHMARK(BM_ScrollTableOf1000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
