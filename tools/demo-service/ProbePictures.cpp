#include "ProbePictures.h"

#include "ProgressiveJpeg.h"
#include "UniformPng.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <utility>

#include <zlib.h>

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
// The largest picture one and a half times as wide as it is high within the README's figure for
// such a progressive JPEG of 4:2:0 colour (8.5 million pixels).
constexpr int kFigureWidth = 3570;
constexpr int kFigureHeight = 2380;
constexpr const char* kScansMode = "scans-";
constexpr size_t kLongBytes = size_t(100) << 20;
constexpr int kSegmentedSide = 2048;
constexpr int kTextedSide = 64;
// The hidden-frame and components-apart pictures: more coefficients than a decode may hold, and
// grain that makes the bytes pay for the pixels.
constexpr int kHiddenWidth = 4000;
constexpr int kHiddenHeight = 3000;
// A stuffed block: the zero and the first comment's marker, read as a marker and a length of
// 65534, span the block.
constexpr size_t kStuffedBlockBytes = 65536;
// Just under the 8 MB libpng inflates a chunk to.
constexpr size_t kInflatedText = 7900000;
// The digits of a mode's count: more scans, or segments, than any reply bound holds.
constexpr size_t kMaxScanDigits = 6;
constexpr size_t kMaxCountDigits = 7;
// Up to 999 stuffed blocks: some 64 MB.
constexpr size_t kMaxStuffedDigits = 3;
// A PNG's signature; its signature and header chunk; a chunk's length, type and check sum; the end
// chunk.
constexpr size_t kSignatureBytes = 8;
constexpr size_t kHeadBytes = 33;
constexpr size_t kChunkFrameBytes = 12;
constexpr size_t kEndChunkBytes = 12;
// Noise compresses to nothing: this one's image data takes 197 KB.
constexpr int kNoiseSide = 256;
// The PNG a chunk that declares kLongChunkBytes comes in.
constexpr size_t kLongChunkPngBytes = 4044;
constexpr std::uint32_t kLongChunkBytes = 1860000000;

// The count after a mode's prefix, when the mode has it and the count is a number of at most
// maxDigits digits.
std::optional<int> countAfter(const std::string& mode, const char* prefix, size_t maxDigits = kMaxCountDigits)
{
    if (mode.rfind(prefix, 0) != 0)
        return std::nullopt;
    const std::string count = mode.substr(std::strlen(prefix));
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos || count.size() > maxDigits)
        return std::nullopt;
    return std::stoi(count);
}

std::string deflated(const std::string& text)
{
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              uLong(text.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A text chunk's data: keyword, its fields and the text, compressed but for tEXt.
std::string textChunkData(const std::string& type, size_t textBytes)
{
    const std::string keyword("Comment\0", 8);
    const std::string text(textBytes, 'x');
    if (type == "tEXt")
        return keyword + text;
    if (type == "zTXt")
        return keyword + std::string(1, '\0') + deflated(text);
    // Compressed, by zlib, no language tag and no translated keyword.
    return keyword + std::string{'\1', '\0', '\0', '\0'} + deflated(text);
}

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

size_t bigEndian32(const std::string& bytes, size_t at)
{
    size_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A pseudo-random sequence of the same numbers at every run.
class Noise {
public:
    unsigned next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return m_state >> 8;
    }

private:
    unsigned m_state = 1;
};

std::string noisePng()
{
    QImage image(kNoiseSide, kNoiseSide, QImage::Format_RGB32);
    Noise noise;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, noise.next() | 0xff000000u);
    return png(image);
}

// A desktop as a screenshot shows it: windows with title bars on a backdrop, lines of text in
// them (glyphs of pseudo-random widths and heights), and no pixel transparent.
std::string screenshotPng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x3a, 0x5f, 0x8c));
    Noise noise;
    const QRgb paper = qRgb(0xfa, 0xfa, 0xfa), ink = qRgb(0x20, 0x20, 0x28), bar = qRgb(0xdd, 0xdd, 0xe4);
    constexpr int kTitleRows = 24, kLineRows = 15, kGlyphRows = 11;
    for (int window = 0; window < 20; ++window) {
        const QRect frame(int(noise.next() % unsigned(width * 2 / 3)), int(noise.next() % unsigned(height * 2 / 3)),
                          width / 3 + int(noise.next() % unsigned(width / 4)),
                          height / 3 + int(noise.next() % unsigned(height / 4)));
        const QRect shown = frame.intersected(image.rect());
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row + shown.left(), row + shown.right() + 1, y - frame.top() < kTitleRows ? bar : paper);
        }
        for (int line = frame.top() + kTitleRows + 4; line + kGlyphRows <= shown.bottom(); line += kLineRows) {
            for (int x = shown.left() + 8; x + 8 < shown.right();) {
                const int glyph = 2 + int(noise.next() % 7);
                const int top = line + int(noise.next() % 4);
                const int bottom = line + kGlyphRows - int(noise.next() % 3);
                // Its edges smoothed, in one of a few greys.
                const int edge = 0x60 + 0x20 * int(noise.next() % 4);
                for (int y = std::max(top, shown.top()); y < bottom; ++y) {
                    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
                    std::fill_n(row, glyph, ink);
                    row[0] = row[glyph - 1] = qRgb(edge, edge, edge + 8);
                }
                x += glyph + 1 + int(noise.next() % 5);
            }
        }
    }
    return png(image);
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

std::string ProbePictures::withSegments(const std::string& jpeg, int count, unsigned char marker, bool betweenScans)
{
    std::string segment{'\xff', char(marker), '\0', '\2'};
    std::string segments;
    segments.reserve(segment.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        segments += segment;
    const size_t at = betweenScans ? jpeg.find("\xff\xda", jpeg.find("\xff\xda") + 2) : 2;
    return jpeg.substr(0, at) + segments + jpeg.substr(at);
}

std::string ProbePictures::withHiddenFrame(const std::string& jpeg)
{
    // The segments from the start on, up to the frame header (SOF0 to SOF2).
    const auto byteAt = [&](size_t at) { return size_t(static_cast<unsigned char>(jpeg[at])); };
    size_t frame = 2;
    while (frame + 4 <= jpeg.size() && byteAt(frame) == 0xff
           && !(byteAt(frame + 1) >= 0xc0 && byteAt(frame + 1) <= 0xc2))
        frame += 2 + (byteAt(frame + 2) << 8 | byteAt(frame + 3));
    if (frame + 4 > jpeg.size() || byteAt(frame) != 0xff)
        return jpeg;
    std::string baseline = jpeg.substr(frame, 2 + (byteAt(frame + 2) << 8 | byteAt(frame + 3)));
    baseline[1] = '\xc0';
    const size_t commentLength = 2 + baseline.size();
    const std::string comment =
        std::string{'\xff', '\xfe', char(commentLength >> 8), char(commentLength & 0xff)} + baseline;
    return jpeg.substr(0, 2) + std::string("\xff\x00\x00\x06", 4) + comment + jpeg.substr(2);
}

std::string ProbePictures::withStuffedComments(const std::string& jpeg, int blocks, int commentsEach)
{
    std::string block("\xff\x00", 2);
    const std::string comment("\xff\xfe\x00\x02", 4);
    while (block.size() + comment.size() <= kStuffedBlockBytes && commentsEach-- > 0)
        block += comment;
    block.resize(kStuffedBlockBytes, '\0');
    std::string out = jpeg.substr(0, 2);
    out.reserve(jpeg.size() + block.size() * size_t(blocks));
    for (int i = 0; i < blocks; ++i)
        out += block;
    return out + jpeg.substr(2);
}

std::string ProbePictures::withTexts(const std::string& png, int count, const char* type, size_t textBytes,
                                     bool afterImage)
{
    return withChunks(png, count, UniformPng::chunk(type, textChunkData(type, textBytes)), afterImage);
}

std::string ProbePictures::withChunks(const std::string& png, int count, const std::string& chunk, bool afterImage)
{
    std::string chunks;
    chunks.reserve(chunk.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        chunks += chunk;
    const size_t at = afterImage ? png.size() - kEndChunkBytes : kHeadBytes;
    return png.substr(0, at) + chunks + png.substr(at);
}

std::string ProbePictures::withImageDataIn(const std::string& png, int count)
{
    std::string data;
    std::string others;
    size_t at = kSignatureBytes;
    while (at + kChunkFrameBytes <= png.size()) {
        const size_t length = bigEndian32(png, at);
        const std::string whole = png.substr(at, length + kChunkFrameBytes);
        if (whole.compare(4, 4, "IDAT") == 0)
            data += whole.substr(8, length);
        else if (whole.compare(4, 4, "IEND") != 0)
            others += whole;
        at += length + kChunkFrameBytes;
    }
    std::string out = png.substr(0, kSignatureBytes) + others;
    size_t taken = 0;
    for (int i = 0; i < count; ++i) {
        const size_t end = data.size() * size_t(i + 1) / size_t(count);
        out += UniformPng::chunk("IDAT", data.substr(taken, end - taken));
        taken = end;
    }
    return out + UniformPng::chunk("IEND", std::string());
}

std::string ProbePictures::withLongChunk(const std::string& png, const char* type, std::uint32_t length, size_t bytes)
{
    std::string out = png.substr(0, kHeadBytes);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((length >> shift) & 0xff));
    out += std::string(type, 4);
    out.resize(std::max(bytes, out.size()), '\0');
    return out;
}

const char* ProbePictures::modeNames()
{
    return "oversized, deep, long, ico, ico-256, palette, grey16, interlaced, scans-N, progressive, heavy, large, figure, "
           "truncated, comments-N, app1-N, hidden-frame, stuffed-N, components-apart, ztxt-N, itxt-N, idat-N, "
           "empty-idat-N, text-after-N, chunks-after-N, splt, pcal, scal, wide, wider or html";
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
    if (const std::optional<int> repeats = countAfter(mode, kScansMode, kMaxScanDigits))
        return jpegAnswer(ProgressiveJpeg::bytes(kDeepSide, kDeepSide, ProgressiveJpeg::Grey, *repeats));
    if (mode == "progressive")
        return jpegAnswer(ProgressiveJpeg::bytes(kProgressiveSide, kProgressiveSide, ProgressiveJpeg::Colour420));
    if (mode == "heavy")
        return jpegAnswer(ProgressiveJpeg::grainy(kProgressiveSide, kProgressiveSide, kHeavyGrain, kHeavyQuality));
    if (mode == "large")
        return jpegAnswer(ProgressiveJpeg::grainy(kLargeSide, kLargeSide, kLargeGrain, kHeavyQuality));
    if (mode == "figure")
        return jpegAnswer(ProgressiveJpeg::grainy(kFigureWidth, kFigureHeight, kLargeGrain, kHeavyQuality));
    if (mode == "truncated") {
        const std::string whole = ProgressiveJpeg::bytes(kDeepSide, kDeepSide, ProgressiveJpeg::Grey);
        return jpegAnswer(whole.substr(0, whole.size() / 2));
    }
    if (mode == "long")
        return pngAnswer(longPng());
    for (const auto& [prefix, marker] : {std::pair{"comments-", 0xFE}, std::pair{"app1-", 0xE1}}) {
        if (const std::optional<int> count = countAfter(mode, prefix))
            return jpegAnswer(withSegments(
                ProgressiveJpeg::bytes(kSegmentedSide, kSegmentedSide, ProgressiveJpeg::Colour420), *count,
                (unsigned char)marker));
    }
    if (mode == "hidden-frame")
        return jpegAnswer(
            withHiddenFrame(ProgressiveJpeg::grainy(kHiddenWidth, kHiddenHeight, kHeavyGrain, kHeavyQuality)));
    if (const std::optional<int> blocks = countAfter(mode, "stuffed-", kMaxStuffedDigits))
        return jpegAnswer(withStuffedComments(
            ProgressiveJpeg::bytes(kSegmentedSide, kSegmentedSide, ProgressiveJpeg::Colour420), *blocks));
    if (mode == "components-apart")
        return jpegAnswer(ProgressiveJpeg::componentsApart(kHiddenWidth, kHiddenHeight, kHeavyGrain, kHeavyQuality));
    for (const auto& [prefix, type] : {std::pair{"ztxt-", "zTXt"}, std::pair{"itxt-", "iTXt"}}) {
        if (const std::optional<int> count = countAfter(mode, prefix))
            return pngAnswer(
                withTexts(UniformPng::bytes(kTextedSide, kTextedSide, 8, UniformPng::Rgb), *count, type, kInflatedText));
    }
    const std::string small = UniformPng::bytes(kTextedSide, kTextedSide, 8, UniformPng::Rgb);
    if (const std::optional<int> count = countAfter(mode, "idat-"))
        return pngAnswer(withImageDataIn(noisePng(), *count));
    for (const auto& [prefix, chunk] : {std::pair{"empty-idat-", UniformPng::chunk("IDAT", std::string())},
                                        std::pair{"text-after-", UniformPng::chunk("tEXt", textChunkData("tEXt", 1))},
                                        std::pair{"chunks-after-", UniformPng::chunk("prVt", std::string(1, 'x'))}}) {
        if (const std::optional<int> count = countAfter(mode, prefix))
            return pngAnswer(withChunks(small, *count, chunk, true));
    }
    for (const auto& [name, type] : {std::pair{"splt", "sPLT"}, std::pair{"pcal", "pCAL"}, std::pair{"scal", "sCAL"}}) {
        if (mode == name)
            return pngAnswer(withLongChunk(small, type, kLongChunkBytes, kLongChunkPngBytes));
    }
    if (mode == "wide")
        return pngAnswer(screenshotPng(2473, 1096));
    if (mode == "wider")
        return pngAnswer(screenshotPng(3024, 1349));
    if (mode == "html")
        return Answer{
            std::make_shared<const std::string>(
                "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>\n"),
            "text/html"};
    return std::nullopt;
}
