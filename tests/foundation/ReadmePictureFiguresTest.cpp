#include "catalogue/TestPicture.h"
#include "foundation/JpegSegments.h"
#include "foundation/PictureDecodeCost.h"
#include "foundation/PictureDecoder.h"
#include "foundation/PictureHeader.h"
#include "ProgressiveJpeg.h"
#include "UniformPng.h"
#include "support/TestData.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

using Header = PictureDecodeCost::Header;

// The header of a small picture of the kind the bytes are, as the decoder reads it: its format,
// the reader's pixels, whether its rows come interlaced, a JPEG's frame.
Header headerOf(const std::string& picture)
{
    QByteArray bytes = QByteArray::fromStdString(picture);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Header header;
    QImageReader reader(&buffer);
    header.format = reader.format();
    header.interlaced = PictureHeader::isInterlacedPng(bytes.left(PictureHeader::kHeadBytes));
    if (header.format == "jpeg") {
        buffer.seek(0);
        header.jpegFrame = JpegSegments::walk(buffer).frame;
    } else {
        header.pixels = reader.imageFormat();
    }
    return header;
}

std::string bmp24()
{
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    return pictureBytes(image, "BMP").toStdString();
}

// A BMP of 32 bits a pixel whose fourth byte is alpha, as its version 4 header's masks say: Qt
// writes none.
std::string bmp32WithAlpha()
{
    constexpr int kSide = 16, kHeaders = 14 + 108;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(kHeaders + kSide * kSide * 4) << quint32(0) << quint32(kHeaders);
    out << quint32(108) << qint32(kSide) << qint32(kSide) << quint16(1) << quint16(32) << quint32(3)
        << quint32(kSide * kSide * 4) << quint32(2835) << quint32(2835) << quint32(0) << quint32(0);
    out << quint32(0x00ff0000) << quint32(0x0000ff00) << quint32(0x000000ff) << quint32(0xff000000);
    out << quint32(0x73524742); // sRGB: no end points nor gammas follow, all zero
    for (int i = 0; i < 12; ++i)
        out << quint32(0);
    for (int i = 0; i < kSide * kSide; ++i)
        out << quint32(0x808a3b2e);
    return bytes.toStdString();
}

// The header at another size, a JPEG's frame with it.
Header sized(Header header, const QSize& size)
{
    header.size = size;
    header.jpegFrame.size = size;
    return header;
}

// The shapes the README's figures are of, by the words that stand for them in a phrase below,
// each the size for a side.
using Shape = std::function<QSize(int side)>;
const std::map<QString, Shape>& shapes()
{
    static const std::map<QString, Shape> all = {
        {QStringLiteral("{3:2}"), [](int side) { return QSize(side, side * 2 / 3); }},
        {QStringLiteral("{1:1}"), [](int side) { return QSize(side, side); }},
        {QStringLiteral("{1024 rows}"), [](int side) { return QSize(side, 1024); }},
    };
    return all;
}

// The most pixels of the kind taken, in the shape: the pixels of the last side before the first
// that is refused.
qint64 mostPixelsTaken(const Header& kind, const Shape& shape)
{
    QSize taken;
    for (int side = 1024; side <= 64 * 1024; ++side) {
        const QSize size = shape(side);
        if (PictureDecodeCost::mostBytes(sized(kind, size)) > PictureDecoder::kMaxDecodeBytes)
            break;
        taken = size;
    }
    return qint64(taken.width()) * taken.height();
}

// Whether the largest picture of the kind in the shape whose pixels are no more than the figure's
// is taken.
bool takenAtFigure(const Header& kind, const Shape& shape, double millions)
{
    const auto pixels = [&](int side) { return qint64(shape(side).width()) * shape(side).height(); };
    int side = 1024;
    while (pixels(side + 1) <= qint64(millions * 1e6))
        ++side;
    return PictureDecodeCost::mostBytes(sized(kind, shape(side))) <= PictureDecoder::kMaxDecodeBytes;
}

// Whether the smallest picture of the kind in the shape whose pixels are at least 1 % more than the
// figure's is refused.
bool refusedPastFigure(const Header& kind, const Shape& shape, double millions)
{
    const auto pixels = [&](int side) { return qint64(shape(side).width()) * shape(side).height(); };
    int side = 1024;
    while (pixels(side) < qint64(std::ceil(millions * 1.01e6)))
        ++side;
    return PictureDecodeCost::mostBytes(sized(kind, shape(side))) > PictureDecoder::kMaxDecodeBytes;
}

// Millions of pixels rounded down to four significant figures: within 0.1 % of the pixels.
double fourFigures(qint64 pixels)
{
    const double millions = double(pixels) / 1e6;
    const double scale = std::pow(10.0, 3 - std::floor(std::log10(millions)));
    return std::floor(millions * scale) / scale;
}

// The words of a phrase, its shapes' figures captured, and the shapes in their order.
std::pair<QRegularExpression, std::vector<Shape>> figuresIn(const QString& phrase)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[^}]*\\}"));
    QString pattern;
    std::vector<Shape> order;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(phrase); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pattern += QRegularExpression::escape(phrase.mid(from, match.capturedStart() - from));
        pattern += QStringLiteral("([0-9.]+)");
        order.push_back(shapes().at(match.captured()));
        from = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(phrase.mid(from));
    return {QRegularExpression(pattern), order};
}

QString readme()
{
    QFile file(readmePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll()).simplified();
}

} // namespace

// Every figure the README gives of the pictures refused for what their decoding holds is what the
// decoder's own reckoning gives, rounded down to four significant figures, for the kind of
// picture as its reader reads it and the shape the README names: a picture of the kind and shape
// at the figure is taken, one 1 % past it refused. Each phrase is said once.
TEST(ReadmePictureFigures, AreWhatTheDecodersReckoningGives)
{
    Header fullColour = headerOf(ProgressiveJpeg::componentsApart(16, 16));
    for (JpegSegments::Component& component : fullColour.jpegFrame.components)
        component = {1, 1};
    const struct {
        const char* phrase; // {shape} where a figure stands
        Header kind;
    } figures[] = {
        {"of more than {3:2} or {1:1} million pixels of 4:2:0 colour",
         headerOf(ProgressiveJpeg::componentsApart(16, 16))},
        {"4:2:0 colour, {3:2} or {1:1} million of full colour", fullColour},
        {"million of full colour or {3:2} or {1:1} million of grey",
         headerOf(ProgressiveJpeg::bytes(16, 16, ProgressiveJpeg::Grey))},
        {"16-bit PNG of more than {3:2} or {1:1} million pixels of colour",
         headerOf(UniformPng::bytes(16, 16, 16, UniformPng::Rgb))},
        {"million pixels of colour or {3:2} or {1:1} million of grey",
         headerOf(UniformPng::bytes(16, 16, 16, UniformPng::Grey))},
        {"a BMP of colour, of more than {3:2} or {1:1} million,", headerOf(UniformPng::bytes(16, 16, 8, UniformPng::Rgb, true))},
        {"a BMP of colour, of more than {3:2} or {1:1} million,", headerOf(bmp24())},
        {"million, or {3:2} or {1:1} million with an alpha channel",
         headerOf(UniformPng::bytes(16, 16, 8, UniformPng::Rgba, true))},
        {"million, or {3:2} or {1:1} million with an alpha channel", headerOf(bmp32WithAlpha())},
        {"in rows held at more than some {1024 rows} million pixels", headerOf(UniformPng::bytes(16, 16, 8, UniformPng::Rgb))},
    };
    const QString text = readme();
    ASSERT_FALSE(text.isEmpty());
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.phrase);
        const auto [words, order] = figuresIn(QString::fromLatin1(figure.phrase));
        auto matches = words.globalMatch(text);
        if (!matches.hasNext()) {
            ADD_FAILURE() << "the README no longer says it";
            continue;
        }
        const QRegularExpressionMatch said = matches.next();
        EXPECT_FALSE(matches.hasNext()) << "the README says it twice";
        for (std::size_t i = 0; i < order.size(); ++i) {
            const qint64 reckoned = mostPixelsTaken(figure.kind, order[i]);
            const double millions = said.captured(int(i) + 1).toDouble();
            EXPECT_DOUBLE_EQ(millions, fourFigures(reckoned)) << "figure " << i + 1 << ": " << reckoned << " pixels";
            EXPECT_TRUE(takenAtFigure(figure.kind, order[i], millions)) << "figure " << i + 1 << ": " << millions;
            EXPECT_TRUE(refusedPastFigure(figure.kind, order[i], millions)) << "figure " << i + 1 << ": " << millions;
        }
    }
}
