#include "BenchRun.h"

#include "commonview/UIImageSkinManager.h"
#include "foundation/GraphicTool.h"
#include "ui/Image.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 512;

// Recolouring of one image, as a skin does the first time it shows it: pixel buffer, per-pixel
// mixing, image. No skin folder is set up, so nothing is kept and every run recolours.
void BM_TintImage(benchmark::State& state)
{
    QTemporaryDir folder;
    QImage source(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            source.setPixel(x, y, qRgba(x / 2, y / 2, (x + y) / 4, (x * y) & 0xFF));
    source.save(folder.filePath(QStringLiteral("tint.png")));
    ui::Image::setSearchPaths({folder.path()});

    for (auto _ : state) {
        const auto tinted = UIImageSkinManager::ImageWithName(QStringLiteral("tint.png"), QStringLiteral("#F06EA0"));
        if (tinted.isNull()) {
            state.SkipWithError("the image was not tinted");
            break;
        }
        benchmark::DoNotOptimize(tinted);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_TintImage)->Unit(benchmark::kMillisecond);

void BM_MergeColor(benchmark::State& state)
{
    float h = 0, s = 0, l = 0;
    GraphicTool::rgb2HSL(0xA06EF0, &h, &s, &l);
    const float curve = GraphicTool::calPowl(l);
    quint32 pixel = 0x80123456;
    for (auto _ : state) {
        pixel = GraphicTool::calMergeColor(pixel * 2654435761u, curve, h, s, l);
        benchmark::DoNotOptimize(pixel);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeColor);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::run(argc, argv);
}
