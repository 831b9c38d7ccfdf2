#include "foundation/JpegSegments.h"
#include "ProbePictures.h"
#include "ProgressiveJpeg.h"
#include "catalogue/TestPicture.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

namespace {

// What libjpeg reads of a JPEG when it reads it to its end: the segments outside the scans, as
// its marker reader meets them, and the frame, as the walk's.
struct LibjpegRead {
    bool read = false;
    int segments = 0;
    JpegSegments::Frame frame;
};

struct Reader {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    int segments = 0;
};

Reader& readerOf(j_common_ptr common) { return *reinterpret_cast<Reader*>(common->err); }

[[noreturn]] void failRead(j_common_ptr common) { std::longjmp(readerOf(common).jump, 1); }

// Tables, frame headers, restart intervals and other segments libjpeg passes over show as
// trace messages: one a segment in the pictures here, which hold one table a segment.
void countTraced(j_common_ptr common, int level)
{
    if (level <= 0)
        return;
    switch (common->err->msg_code) {
    case JTRC_SOF:
    case JTRC_DQT:
    case JTRC_DHT:
    case JTRC_DRI:
    case JTRC_MISC_MARKER: ++readerOf(common).segments; break;
    default: break;
    }
}

int nextByte(j_decompress_ptr decoder)
{
    jpeg_source_mgr* source = decoder->src;
    if (source->bytes_in_buffer == 0)
        (*source->fill_input_buffer)(decoder);
    --source->bytes_in_buffer;
    return *source->next_input_byte++;
}

// Comments and application segments come to a marker processor, one call each.
boolean countProcessed(j_decompress_ptr decoder)
{
    ++readerOf(reinterpret_cast<j_common_ptr>(decoder)).segments;
    const int length = nextByte(decoder) << 8 | nextByte(decoder);
    if (length > 2)
        (*decoder->src->skip_input_data)(decoder, length - 2);
    return TRUE;
}

// Holds no object with a destructor across libjpeg's calls: its jump would pass over it.
bool readToEnd(jpeg_decompress_struct& decoder, Reader& reader, JpegSegments::Frame& frame)
{
    if (setjmp(reader.jump))
        return false;
    jpeg_read_header(&decoder, TRUE);
    frame.size = QSize(int(decoder.image_width), int(decoder.image_height));
    frame.progressive = decoder.progressive_mode;
    for (int i = 0; i < decoder.num_components; ++i)
        frame.components.append({decoder.comp_info[i].h_samp_factor, decoder.comp_info[i].v_samp_factor});
    frame.firstScanComponents = decoder.comps_in_scan;
    // A decoder that buffers the picture reads every scan, and the segments between them, to the
    // end, whatever the picture's scans.
    decoder.buffered_image = TRUE;
    jpeg_start_decompress(&decoder);
    while (jpeg_consume_input(&decoder) != JPEG_REACHED_EOI) {
    }
    return true;
}

LibjpegRead libjpegRead(const QByteArray& bytes)
{
    jpeg_decompress_struct decoder{};
    Reader reader;
    decoder.err = jpeg_std_error(&reader.manager);
    reader.manager.error_exit = failRead;
    reader.manager.emit_message = countTraced;
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_set_marker_processor(&decoder, JPEG_COM, countProcessed);
    for (int n = 0; n < 16; ++n)
        jpeg_set_marker_processor(&decoder, JPEG_APP0 + n, countProcessed);
    LibjpegRead read;
    read.read = readToEnd(decoder, reader, read.frame);
    read.segments = reader.segments;
    jpeg_destroy_decompress(&decoder);
    return read;
}

JpegSegments::Walk walked(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return JpegSegments::walk(buffer);
}

QByteArray jpegOf(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

// The JPEG with the given bytes put right after its start.
QByteArray afterStart(const QByteArray& jpeg, const QByteArray& bytes) { return jpeg.left(2) + bytes + jpeg.mid(2); }

// The JPEG with the given bytes put right after its first scan's data, in front of the marker
// that ends it, or in front of its second scan's marker (after the tables the scan comes with).
QByteArray betweenScans(const QByteArray& jpeg, const QByteArray& bytes, bool afterData)
{
    const qsizetype first = jpeg.indexOf("\xff\xda");
    qsizetype at = jpeg.indexOf("\xff\xda", first + 2);
    if (afterData) {
        // In the data a marker byte is followed by a zero, or another marker byte.
        at = first + 2 + (uchar(jpeg[first + 2]) << 8 | uchar(jpeg[first + 3]));
        while (!(uchar(jpeg[at]) == 0xff && uchar(jpeg[at + 1]) != 0 && uchar(jpeg[at + 1]) != 0xff))
            ++at;
    }
    return jpeg.left(at) + bytes + jpeg.mid(at);
}

} // namespace

// The walk reads a JPEG as libjpeg does: between segments it passes over fill bytes, stray bytes
// and stuffed zeros (0xFF 0x00) to the next marker, and a scan's data to the marker that ends it,
// so that it counts the segments libjpeg reads and finds the frame libjpeg decodes, whatever
// hides in what it passes over. A JPEG of more segments than the bound is refused by the walk
// and holds more for libjpeg too.
TEST(JpegSegments, ReadsTheSegmentsAndFrameLibjpegReads)
{
    const QByteArray progressive = jpegOf(ProgressiveJpeg::bytes(64, 48, ProgressiveJpeg::Colour420));
    const QByteArray hiddenFrame = jpegOf(ProbePictures::withHiddenFrame(progressive.toStdString()));
    // The stuffed zero, its length and the comment holding the frame.
    const QByteArray hiding = hiddenFrame.mid(2, hiddenFrame.size() - progressive.size());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"progressive", progressive},
        {"baseline", pictureBytes(image, "JPEG")},
        {"components in scans of their own", jpegOf(ProgressiveJpeg::componentsApart(64, 48))},
        {"a baseline frame in a comment behind a stuffed zero", hiddenFrame},
        {"comments behind stuffed zeros",
         jpegOf(ProbePictures::withStuffedComments(progressive.toStdString(), 3, 200))},
        {"comments behind a stuffed zero, past the bound",
         jpegOf(ProbePictures::withStuffedComments(progressive.toStdString(), 1))},
        {"fill bytes and stray bytes between segments", afterStart(progressive, "\x12\x34\xff\xff\xff\x00\x56\xff")},
        {"comments between the scans", jpegOf(ProbePictures::withSegments(progressive.toStdString(), 20, 0xFE, true))},
        {"a baseline frame in a comment behind a stuffed zero, after a scan's data",
         betweenScans(progressive, hiding, true)},
        {"a baseline frame in a comment behind a stuffed zero, in front of a scan",
         betweenScans(progressive, hiding, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibjpegRead read = libjpegRead(c.bytes);
        ASSERT_TRUE(read.read);
        const JpegSegments::Walk walk = walked(c.bytes);
        if (read.segments > JpegSegments::kMaxSegments) {
            EXPECT_EQ(walk.outcome, JpegSegments::Outcome::TooManySegments);
            continue;
        }
        EXPECT_EQ(walk.outcome, JpegSegments::Outcome::Taken);
        EXPECT_EQ(walk.segments, read.segments);
        EXPECT_TRUE(walk.frame == read.frame)
            << walk.frame.size.width() << "x" << walk.frame.size.height()
            << (walk.frame.progressive ? " progressive" : "") << ", first scan " << walk.frame.firstScanComponents;
    }
}
