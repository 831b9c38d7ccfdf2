// The time one picture takes to decode, at a grid tile's size and at the largest a picture is
// shown at, beside its bytes and the pixels it names for each byte: photographs of fine and of
// smooth grain as JPEG (progressive and baseline, at typical qualities) and PNG, drawn artwork,
// the demo catalogue's own covers, and the probe's misbehaving pictures. A view of a kept picture
// decodes it again at each start, so a picture that costs much for its bytes costs every start.
// A picture refused reports taken 0, and the time its refusal took.
#include "BenchRun.h"
#include "DemoPicture.h"
#include "ProbePictures.h"
#include "ProgressiveJpeg.h"
#include "catalogue/TestPicture.h"

#include "foundation/PictureDecoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

QByteArray fromStd(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

// A photograph's pixels: the grain of the given amplitude decoded from its progressive JPEG.
QImage photograph(int side, int grain)
{
    return QImage::fromData(fromStd(ProgressiveJpeg::grainy(side, side, grain, 95)), "JPEG");
}

struct Picture {
    std::string name;
    std::function<QByteArray()> make;
};

std::vector<Picture> pictures()
{
    const auto probe = [](const char* mode) { return fromStd(*ProbePictures::forMode(mode)->body); };
    return {
        {"photo_1500_fine_progressive_q75", [] { return fromStd(ProgressiveJpeg::grainy(1500, 1500, 40, 75)); }},
        {"photo_3000_smooth_progressive_q75", [] { return fromStd(ProgressiveJpeg::grainy(3000, 3000, 8, 75)); }},
        {"photo_3000_fine_baseline_q90", [] { return pictureBytes(photograph(3000, 40), "JPEG", 90); }},
        {"photo_3000_smooth_baseline_q75", [] { return pictureBytes(photograph(3000, 8), "JPEG", 75); }},
        {"photo_3000_calm_baseline_q75", [] { return pictureBytes(photograph(3000, 2), "JPEG", 75); }},
        {"photo_1500_smooth_png", [] { return pictureBytes(photograph(1500, 8), "PNG"); }},
        {"artwork_3000_png", [] { return pictureBytes(drawnArtwork(3000), "PNG"); }},
        {"artwork_3000_baseline_q90", [] { return pictureBytes(drawnArtwork(3000), "JPEG", 90); }},
        {"demo_cover_bmp", [] { return fromStd(DemoPicture::bmp("cover")); }},
        {"probe_heavy", [=] { return probe("heavy"); }},
        {"probe_large", [=] { return probe("large"); }},
        {"probe_progressive", [=] { return probe("progressive"); }},
        {"probe_palette", [=] { return probe("palette"); }},
        {"probe_grey16", [=] { return probe("grey16"); }},
        {"probe_interlaced", [=] { return probe("interlaced"); }},
        {"probe_scans-60", [=] { return probe("scans-60"); }},
    };
}

void BM_DecodePicture(benchmark::State& state, const Picture& picture, QSize shown)
{
    static std::map<std::string, QByteArray> made;
    QByteArray& bytes = made[picture.name];
    if (bytes.isEmpty())
        bytes = picture.make();
    QBuffer header(&bytes);
    const QSize size = QImageReader(&header).size();
    if (size.isEmpty()) {
        state.SkipWithError("the picture was not made");
        return;
    }
    bool taken = false;
    for (auto _ : state)
        taken = !PictureDecoder::decode(bytes, shown).isNull();
    state.counters["bytes"] = double(bytes.size());
    state.counters["pixels_per_byte"] = double(size.width()) * size.height() / double(bytes.size());
    state.counters["taken"] = taken ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    static const std::vector<Picture> all = pictures();
    for (const Picture& picture : all) {
        benchmark::RegisterBenchmark(("BM_DecodePicture/tile/" + picture.name).c_str(), BM_DecodePicture, picture,
                                     QSize(150, 150))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_DecodePicture/largest/" + picture.name).c_str(), BM_DecodePicture, picture,
                                     QSize())
            ->Unit(benchmark::kMillisecond);
    }
    return bench::run(argc, argv);
}
