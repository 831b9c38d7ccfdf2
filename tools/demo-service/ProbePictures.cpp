#include "ProbePictures.h"

#include "UniformPng.h"

#include <QBuffer>
#include <QImage>

namespace {

constexpr int kOversizedSide = 5600;
constexpr int kDeepSide = 4096;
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

} // namespace

std::optional<ProbePictures::Answer> ProbePictures::forMode(const std::string& mode)
{
    if (mode == "oversized")
        return Answer{std::make_shared<const std::string>(oversizedPng()), "image/png"};
    if (mode == "deep")
        return Answer{
            std::make_shared<const std::string>(UniformPng::bytes(kDeepSide, kDeepSide, 16, UniformPng::Rgba)),
            "image/png"};
    if (mode == "long")
        return Answer{std::make_shared<const std::string>(longPng()), "image/png"};
    if (mode == "html")
        return Answer{
            std::make_shared<const std::string>(
                "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>\n"),
            "text/html"};
    return std::nullopt;
}
