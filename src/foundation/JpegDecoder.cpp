#include "foundation/JpegDecoder.h"

#include "foundation/FoundationLog.h"
#include "foundation/PictureScaler.h"

#include <QIODevice>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr size_t kReadBytes = 64 * 1024;

// Why a decode ended before its picture was whole.
enum class Ending { None, Error, Damaged, TooManyScans, TooMuchWork, Stopped };

// Reads the JPEG from a device a buffer at a time. Data that ends early is warned of as libjpeg's
// own sources do it, and so refuses the picture.
struct DeviceSource {
    jpeg_source_mgr manager{};
    QIODevice* device = nullptr;
    JOCTET buffer[kReadBytes];
};

// Ends a decode through the jump taken before libjpeg was called, with what ended it.
struct Errors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    Ending ending = Ending::None;
    char message[JMSG_LENGTH_MAX] = {};
};

struct Progress {
    jpeg_progress_mgr manager{};
    const std::function<bool()>* stop = nullptr;
    // Counted while libjpeg reads the scans, before the pixels are put out.
    bool readingScans = false;
    qint64 blockVisits = 0;
    qint64 maxBlockVisits = 0;
};

[[noreturn]] void endDecode(j_common_ptr common, Ending ending)
{
    auto* errors = reinterpret_cast<Errors*>(common->err);
    errors->ending = ending;
    if (ending == Ending::Error || ending == Ending::Damaged)
        (*common->err->format_message)(common, errors->message);
    std::longjmp(errors->jump, 1);
}

void exitOnError(j_common_ptr common) { endDecode(common, Ending::Error); }

// The warnings that tell the picture's data is damaged or cut short: libjpeg then fills what it
// lacks with grey, which would be kept and shown for good. Others (an unknown JFIF revision, a
// bad colour profile, bytes between markers) leave the pixels whole.
bool isDamage(int code)
{
    switch (code) {
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
    }
}

void onMessage(j_common_ptr common, int level)
{
    if (level < 0 && isDamage(common->err->msg_code))
        endDecode(common, Ending::Damaged);
}

void monitorProgress(j_common_ptr common)
{
    auto* decoder = reinterpret_cast<j_decompress_ptr>(common);
    auto* progress = reinterpret_cast<Progress*>(common->progress);
    if (progress->stop && *progress->stop && (*progress->stop)())
        endDecode(common, Ending::Stopped);
    if (!progress->readingScans)
        return;
    if (decoder->input_scan_number > JpegDecoder::kMaxScans)
        endDecode(common, Ending::TooManyScans);
    // Each call comes before libjpeg reads a row of the scan's blocks: each component's row of
    // blocks as high as its vertical sampling.
    for (int i = 0; i < decoder->comps_in_scan; ++i) {
        const jpeg_component_info* component = decoder->cur_comp_info[i];
        progress->blockVisits += qint64(component->width_in_blocks) * component->v_samp_factor;
    }
    if (progress->blockVisits > progress->maxBlockVisits)
        endDecode(common, Ending::TooMuchWork);
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr decoder)
{
    auto* source = reinterpret_cast<DeviceSource*>(decoder->src);
    qint64 read = source->device->read(reinterpret_cast<char*>(source->buffer), qint64(sizeof source->buffer));
    if (read <= 0) {
        WARNMS(decoder, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        read = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(read);
    return TRUE;
}

void skipInput(j_decompress_ptr decoder, long count)
{
    auto* source = reinterpret_cast<DeviceSource*>(decoder->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
        return;
    }
    // What the device lacks shows at the next read.
    source->device->skip(qint64(count) - qint64(source->manager.bytes_in_buffer));
    source->manager.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

// A side at libjpeg's scale 1 / denominator.
int scaledSide(int side, int denominator) { return (side + denominator - 1) / denominator; }

// The scale denominator of the smallest of libjpeg's fast scales whose picture covers target.
int scaleDenominator(const QSize& size, const QSize& target)
{
    for (int denominator : {8, 4, 2}) {
        if (scaledSide(size.width(), denominator) >= target.width()
            && scaledSide(size.height(), denominator) >= target.height())
            return denominator;
    }
    return 1;
}

// The colour space libjpeg puts out and the format the rows go into; Format_Invalid for a
// colour space not taken.
QImage::Format outputFormat(jpeg_decompress_struct& decoder)
{
    switch (decoder.jpeg_color_space) {
    case JCS_GRAYSCALE: decoder.out_color_space = JCS_GRAYSCALE; return QImage::Format_Grayscale8;
    case JCS_YCbCr:
    case JCS_RGB:
        // The bytes of QImage's 32-bit pixel, alpha set.
        decoder.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        return QImage::Format_RGB32;
    case JCS_CMYK:
    case JCS_YCCK: decoder.out_color_space = JCS_CMYK; return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
    }
}

// A row of CMYK as Adobe writes it (inverted, as libjpeg puts it out) in the 32-bit format.
void cmykToRgb(const JSAMPLE* cmyk, uchar* line, JDIMENSION width)
{
    auto* out = reinterpret_cast<QRgb*>(line);
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        const int k = cmyk[3];
        out[x] = qRgb(k * cmyk[0] / 255, k * cmyk[1] / 255, k * cmyk[2] / 255);
    }
}

// The frame libjpeg read, in the walk's terms.
JpegSegments::Frame frameRead(const jpeg_decompress_struct& decoder)
{
    JpegSegments::Frame frame;
    frame.size = QSize(int(decoder.image_width), int(decoder.image_height));
    frame.progressive = decoder.progressive_mode;
    for (int i = 0; i < decoder.num_components; ++i)
        frame.components.append({decoder.comp_info[i].h_samp_factor, decoder.comp_info[i].v_samp_factor});
    frame.firstScanComponents = decoder.comps_in_scan;
    return frame;
}

QByteArray frameText(const JpegSegments::Frame& frame)
{
    QByteArray text = QByteArray::number(frame.size.width()) + 'x' + QByteArray::number(frame.size.height())
        + (frame.progressive ? " progressive," : " sequential,");
    for (const JpegSegments::Component& c : frame.components)
        text += ' ' + QByteArray::number(c.horizontal) + 'x' + QByteArray::number(c.vertical);
    return text + ", " + QByteArray::number(frame.firstScanComponents) + " in the first scan";
}

// The two steps of a decode that run libjpeg. Each catches libjpeg's jump itself and holds no
// object with a destructor meanwhile: the jump would pass over it.
bool readHeader(jpeg_decompress_struct& decoder, Errors& errors, const QSize& target, QImage::Format* format)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_read_header(&decoder, TRUE);
    *format = outputFormat(decoder);
    decoder.scale_num = 1;
    decoder.scale_denom =
        unsigned(scaleDenominator(QSize(int(decoder.image_width), int(decoder.image_height)), target));
    jpeg_calc_output_dimensions(&decoder);
    return true;
}

// Reads the scans (every one of a progressive picture) up to the first row of pixels.
bool startOutput(jpeg_decompress_struct& decoder, Errors& errors, Progress& progress)
{
    if (setjmp(errors.jump))
        return false;
    progress.readingScans = true;
    jpeg_start_decompress(&decoder);
    progress.readingScans = false;
    return true;
}

// Puts out the next count rows into the lines from pixels on. The end is not read: a file cut
// after its last row has every pixel.
bool readRows(jpeg_decompress_struct& decoder, Errors& errors, uchar* pixels, qsizetype bytesPerLine, int count,
              JSAMPLE* cmykRow)
{
    if (setjmp(errors.jump))
        return false;
    for (int i = 0; i < count; ++i) {
        uchar* line = pixels + qsizetype(i) * bytesPerLine;
        JSAMPROW row = cmykRow ? cmykRow : line;
        if (jpeg_read_scanlines(&decoder, &row, 1) != 1)
            return false;
        if (cmykRow)
            cmykToRgb(cmykRow, line, decoder.output_width);
    }
    return true;
}

const char* endingText(Ending ending)
{
    switch (ending) {
    case Ending::TooManyScans: return "more scans than a picture has";
    case Ending::TooMuchWork: return "its scans walk more blocks than the bound";
    default: return "";
    }
}

JpegDecoder::Result refused() { return {}; }

// Decodes with a decompressor already set up; its buffers are freed by the caller.
JpegDecoder::Result decodeWith(jpeg_decompress_struct& decoder, Errors& errors, Progress& progress,
                               const JpegSegments::Frame& frame, const QSize& target)
{
    const QSize& size = frame.size;
    QImage::Format format = QImage::Format_Invalid;
    const auto failed = [&]() -> JpegDecoder::Result {
        if (errors.ending == Ending::Stopped) {
            qCInfo(lcFoundation) << "picture not decoded: the application is ending";
            return {QImage(), JpegDecoder::Outcome::Stopped};
        }
        if (errors.ending == Ending::Error || errors.ending == Ending::Damaged)
            qCInfo(lcFoundation, "picture refused: %s", errors.message);
        else
            qCWarning(lcFoundation, "picture refused: JPEG of %dx%d: %s", size.width(), size.height(),
                      endingText(errors.ending));
        return refused();
    };
    if (!readHeader(decoder, errors, target, &format))
        return failed();
    // What libjpeg holds follows from the frame it reads; only the walk's was counted.
    if (const JpegSegments::Frame read = frameRead(decoder); read != frame) {
        qCWarning(lcFoundation, "picture refused: libjpeg reads its JPEG frame as %s, its walk as %s",
                  frameText(read).constData(), frameText(frame).constData());
        return refused();
    }
    if (format == QImage::Format_Invalid) {
        qCWarning(lcFoundation, "picture refused: JPEG colour space %d is not taken", int(decoder.jpeg_color_space));
        return refused();
    }
    QByteArray cmykRow;
    if (decoder.out_color_space == JCS_CMYK)
        cmykRow.resize(qsizetype(decoder.output_width) * 4);
    if (!startOutput(decoder, errors, progress))
        return failed();
    // The rows go into the scaled picture as they come, a band at a time.
    bool rowsFailed = false;
    const QImage image = PictureScaler::scaledFromRows(
        QSize(int(decoder.output_width), int(decoder.output_height)), format, target, [&](QImage& band) {
            rowsFailed = !readRows(decoder, errors, band.bits(), band.bytesPerLine(), band.height(),
                                   cmykRow.isEmpty() ? nullptr : reinterpret_cast<JSAMPLE*>(cmykRow.data()));
            return !rowsFailed;
        });
    if (rowsFailed)
        return failed();
    if (image.isNull())
        qCWarning(lcFoundation, "picture not decoded: no memory to scale it to %dx%d", target.width(), target.height());
    return {image, image.isNull() ? JpegDecoder::Outcome::Refused : JpegDecoder::Outcome::Decoded};
}

} // namespace

QSize JpegDecoder::decodedSize(const QSize& size, const QSize& target)
{
    const int denominator = scaleDenominator(size, target);
    return {scaledSide(size.width(), denominator), scaledSide(size.height(), denominator)};
}

qint64 JpegDecoder::heldBytes(const QSize& size, const QSize& target)
{
    return PictureScaler::fromRowsBytes(decodedSize(size, target), QImage::Format_RGB32, target);
}

qint64 JpegDecoder::mostHeldBytes(const QSize& size, const QSize& largest)
{
    // A target no larger than largest that libjpeg puts out at 1 / denominator is no larger than
    // that scale's picture either; the denominators below the largest target's are not used.
    qint64 most = 0;
    for (int denominator : {8, 4, 2, 1}) {
        const QSize scaled(scaledSide(size.width(), denominator), scaledSide(size.height(), denominator));
        most = qMax(most, PictureScaler::fromRowsBytes(scaled, QImage::Format_RGB32, scaled.boundedTo(largest)));
        if (denominator == scaleDenominator(size, largest))
            break;
    }
    return most;
}

JpegDecoder::Result JpegDecoder::decode(QIODevice& device, const JpegSegments::Frame& frame, const QSize& target,
                                        const Bounds& bounds, const std::function<bool()>& stop)
{
    jpeg_decompress_struct decoder{};
    Errors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = exitOnError;
    errors.manager.emit_message = onMessage;
    if (setjmp(errors.jump)) {
        // Only the decompressor's creation lands here: it fails without memory.
        jpeg_destroy_decompress(&decoder);
        return refused();
    }
    jpeg_create_decompress(&decoder);
    // What libjpeg holds of its own beyond this (a progressive picture's coefficients) fails the
    // decode instead of being taken.
    decoder.mem->max_memory_to_use = long(bounds.memory);

    auto source = std::make_unique<DeviceSource>();
    source->device = &device;
    source->manager.init_source = initSource;
    source->manager.fill_input_buffer = fillInput;
    source->manager.skip_input_data = skipInput;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = termSource;
    decoder.src = &source->manager;

    Progress progress;
    progress.manager.progress_monitor = monitorProgress;
    progress.stop = &stop;
    progress.maxBlockVisits = bounds.blockVisits;
    decoder.progress = &progress.manager;

    Result result = decodeWith(decoder, errors, progress, frame, target);
    jpeg_destroy_decompress(&decoder);
    return result;
}
