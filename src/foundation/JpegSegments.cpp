#include "foundation/JpegSegments.h"

#include "foundation/DeviceWalk.h"


#include <optional>

namespace {

// A JPEG coefficient takes two bytes; a block holds 8 × 8 of them.
constexpr qint64 kCoefficientBlockBytes = 64 * 2;
constexpr int kMarkerStart = 0xFF;
constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;

qint64 roundUp(qint64 value, qint64 step) { return (value + step - 1) / step * step; }

int segmentByte(const QByteArray& bytes, qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); }

int segmentWord(const QByteArray& bytes, qsizetype at) { return (segmentByte(bytes, at) << 8) | segmentByte(bytes, at + 1); }

// The frame header's marker: SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressiveMarker(int marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

// Markers that stand alone, without a length: TEM, the restart markers, SOI.
bool standsAlone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= kStartOfImage); }

// The frame header's fields after its length: precision, height (2), width (2), component
// count, then three bytes a component: its id, its sampling (horizontal << 4 | vertical), its
// table. Nothing when they are cut short.
std::optional<JpegSegments::Frame> frameOf(int marker, const QByteArray& fields)
{
    if (fields.size() < 6)
        return std::nullopt;
    const int count = segmentByte(fields, 5);
    if (count == 0 || fields.size() < 6 + 3 * count)
        return std::nullopt;
    JpegSegments::Frame frame;
    frame.size = QSize(segmentWord(fields, 3), segmentWord(fields, 1));
    frame.progressive = isProgressiveMarker(marker);
    for (int i = 0; i < count; ++i) {
        const int sampling = segmentByte(fields, 7 + 3 * i);
        frame.components.append({qMax(1, sampling >> 4), qMax(1, sampling & 0x0F)});
    }
    return frame;
}

// The marker after the bytes passed over, as libjpeg's marker reader passes over them: fill
// bytes (0xFF), and with a warning any other byte and a stuffed zero (0xFF 0x00), which is no
// marker but data out of place; what follows it is read for markers again. -1 at the data's end.
int nextMarker(DeviceWalk& bytes)
{
    for (;;) {
        if (!bytes.skipPast(char(kMarkerStart)))
            return -1;
        int marker = bytes.next();
        while (marker == kMarkerStart)
            marker = bytes.next();
        if (marker != 0)
            return marker;
    }
}

// Passes over a scan's coded data to the marker that ends it: in the data a marker byte is
// followed by a zero (a coded 0xFF) or a restart marker. -1 at the data's end.
int markerAfterScan(DeviceWalk& bytes)
{
    for (;;) {
        const int marker = nextMarker(bytes);
        if (!(marker >= 0xD0 && marker <= 0xD7))
            return marker;
    }
}

JpegSegments::Walk walkSegments(DeviceWalk& bytes)
{
    JpegSegments::Walk walk;
    if (bytes.next() != kMarkerStart || bytes.next() != kStartOfImage)
        return walk;
    bool framed = false;
    int marker = nextMarker(bytes);
    while (marker >= 0 && marker != kEndOfImage) {
        if (standsAlone(marker)) {
            marker = nextMarker(bytes);
            continue;
        }
        const QByteArray length = bytes.take(2);
        if (length.size() < 2)
            break;
        const qint64 fieldBytes = qMax(segmentWord(length, 0) - 2, 0);
        if (marker == kStartOfScan) {
            if (!framed) // a scan before any frame: libjpeg refuses it too
                break;
            const int components = fieldBytes > 0 ? bytes.next() : -1;
            if (components < 0 || !bytes.skip(fieldBytes - 1))
                break;
            if (walk.frame.firstScanComponents == 0)
                walk.frame.firstScanComponents = components;
            marker = markerAfterScan(bytes);
            continue;
        }
        if (++walk.segments > JpegSegments::kMaxSegments) {
            walk.outcome = JpegSegments::Outcome::TooManySegments;
            return walk;
        }
        if (isFrameMarker(marker) && !framed) {
            const std::optional<JpegSegments::Frame> frame = frameOf(marker, bytes.take(fieldBytes));
            if (!frame)
                break;
            walk.frame = *frame;
            framed = true;
        } else if (!bytes.skip(fieldBytes)) {
            break;
        }
        marker = nextMarker(bytes);
    }
    // Data that ends after the frame header is libjpeg's to judge: a picture cut after its last
    // row has every pixel.
    walk.outcome = framed ? JpegSegments::Outcome::Taken : JpegSegments::Outcome::NoFrame;
    return walk;
}

} // namespace

bool JpegSegments::Frame::buffered() const
{
    return progressive || (firstScanComponents > 0 && firstScanComponents < components.size());
}

qint64 JpegSegments::Frame::coefficientBytes() const
{
    if (!buffered())
        return 0;
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (const Component& c : components) {
        maxHorizontal = qMax(maxHorizontal, c.horizontal);
        maxVertical = qMax(maxVertical, c.vertical);
    }
    qint64 bytes = 0;
    for (const Component& c : components) {
        const qint64 blocksWide = (qint64(size.width()) * c.horizontal + maxHorizontal * 8 - 1) / (maxHorizontal * 8);
        const qint64 blocksHigh = (qint64(size.height()) * c.vertical + maxVertical * 8 - 1) / (maxVertical * 8);
        bytes += roundUp(blocksWide, c.horizontal) * roundUp(blocksHigh, c.vertical) * kCoefficientBlockBytes;
    }
    return bytes;
}

JpegSegments::Walk JpegSegments::walk(QIODevice& device)
{
    return DeviceWalk::fromPosition(device, walkSegments);
}
