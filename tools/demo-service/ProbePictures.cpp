#include "ProbePictures.h"

#include "ProgressiveJpeg.h"
#include "UniformPng.h"

#include <QBuffer>
#include <QImage>

#include <cstring>

namespace {

constexpr int kOversizedSide = 5600;
constexpr int kDeepSide = 4096;
// At 4 bytes a pixel once scaled, 2896 × 2896 is just within 32 MiB.
constexpr int kWideSide = 2896;
constexpr int kInterlacedSide = 2048;
// Its coefficients (3900 × 3900 × 1.5 at two bytes) and the 1024 × 1024 it is decoded at, up to
// twice the side before it is scaled, are just within 64 MiB.
constexpr int kProgressiveSide = 3900;
// Grain of this amplitude at this quality weighs just under the 4 MiB a picture reply may carry
// at kProgressiveSide: some 3.6 pixels a byte, as a detailed photograph.
constexpr int kHeavyGrain = 40;
constexpr int kHeavyQuality = 75;
// The largest side of such a picture whose decoding fits the bytes a decode may hold, and a grain
// that makes it weigh just under 4 MiB too.
constexpr int kLargeSide = 3000;
constexpr int kLargeGrain = 88;
constexpr const char* kScansMode = "scans-";
constexpr size_t kLongBytes = size_t(100) << 20;

std::string png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0); // quality 0: the strongest compression
    return bytes.toStdString();
}

// One colour compresses to about a thousandth of its pixels' bytes.
std::string oversizedPng()
{
    QImage image(kOversizedSide, kOversizedSide, QImage::Format_RGB888);
    image.fill(QColor(0x8a, 0x3b, 0x2e));
    return png(image);
}

std::string longPng()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    std::string body = png(image);
    body.resize(kLongBytes, '\0');
    return body;
}

std::string deepPng() { return UniformPng::bytes(kDeepSide, kDeepSide, 16, UniformPng::Rgba); }

void putLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

ProbePictures::Answer pngAnswer(std::string body)
{
    return {std::make_shared<const std::string>(std::move(body)), "image/png"};
}

ProbePictures::Answer jpegAnswer(std::string body)
{
    return {std::make_shared<const std::string>(std::move(body)), "image/jpeg"};
}

} // namespace

std::string ProbePictures::icoHolding(const std::string& png, int side)
{
    constexpr int kHeaderBytes = 6, kEntryBytes = 16;
    std::string out;
    putLittleEndian(out, 0, 2);       // reserved
    putLittleEndian(out, 1, 2);       // an icon, not a cursor
    putLittleEndian(out, 1, 2);       // one entry
    out.push_back(char(side & 0xff)); // 256 is written as 0
    out.push_back(char(side & 0xff));
    out.push_back('\0');         // no palette
    out.push_back('\0');         // reserved
    putLittleEndian(out, 1, 2);  // planes
    putLittleEndian(out, 32, 2); // bits a pixel
    putLittleEndian(out, std::uint32_t(png.size()), 4);
    putLittleEndian(out, kHeaderBytes + kEntryBytes, 4);
    return out + png;
}

const char* ProbePictures::modeNames()
{
    return "oversized, deep, long, ico, ico-256, palette, grey16, interlaced, scans-N, progressive, heavy, large, "
           "truncated or html";
}

std::optional<ProbePictures::Answer> ProbePictures::forMode(const std::string& mode)
{
    if (mode == "oversized")
        return pngAnswer(oversizedPng());
    if (mode == "deep")
        return pngAnswer(deepPng());
    if (mode == "ico" || mode == "ico-256")
        return Answer{std::make_shared<const std::string>(icoHolding(deepPng(), mode == "ico" ? 1 : 256)),
                      "image/x-icon"};
    if (mode == "palette")
        return pngAnswer(UniformPng::bytes(kWideSide, kWideSide, 8, UniformPng::Palette));
    if (mode == "grey16")
        return pngAnswer(UniformPng::bytes(kWideSide, kWideSide, 16, UniformPng::Grey));
    if (mode == "interlaced")
        return pngAnswer(UniformPng::bytes(kInterlacedSide, kInterlacedSide, 8, UniformPng::Rgba, true));
    if (mode.rfind(kScansMode, 0) == 0) {
        const std::string count = mode.substr(std::strlen(kScansMode));
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos || count.size() > 6)
            return std::nullopt;
        return jpegAnswer(ProgressiveJpeg::bytes(kDeepSide, kDeepSide, ProgressiveJpeg::Grey, std::stoi(count)));
    }
    if (mode == "progressive")
        return jpegAnswer(ProgressiveJpeg::bytes(kProgressiveSide, kProgressiveSide, ProgressiveJpeg::Colour420));
    if (mode == "heavy")
        return jpegAnswer(ProgressiveJpeg::grainy(kProgressiveSide, kProgressiveSide, kHeavyGrain, kHeavyQuality));
    if (mode == "large")
        return jpegAnswer(ProgressiveJpeg::grainy(kLargeSide, kLargeSide, kLargeGrain, kHeavyQuality));
    if (mode == "truncated") {
        const std::string whole = ProgressiveJpeg::bytes(kDeepSide, kDeepSide, ProgressiveJpeg::Grey);
        return jpegAnswer(whole.substr(0, whole.size() / 2));
    }
    if (mode == "long")
        return pngAnswer(longPng());
    if (mode == "html")
        return Answer{
            std::make_shared<const std::string>(
                "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>\n"),
            "text/html"};
    return std::nullopt;
}
