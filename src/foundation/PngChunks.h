#pragma once

#include <QtGlobal>

class QIODevice;

// Walks a PNG's chunks before any library reads it, counting what libpng would spend work on
// before it knows the picture's size: the chunks in front of the image data, and the text that
// the text chunks hold once inflated, which libpng inflates and keeps whole, wherever the chunk
// stands, before a pixel is read (a chunk of 8 KB inflates to 8 MB). Every chunk of the file is
// counted too, the image data's and those after it: libpng reads each one's head, data and check
// sum at every decode, and Qt's reader asks the device's size at each of its reads past the image
// data. A PNG of more chunks in front of its image data than kMaxChunksBeforeImage, or in all than
// kMaxChunks, or of more text than kMaxTextBytes, is refused here, having cost at most the bound's
// worth of inflating. So is one whose bytes end inside a chunk: libpng allocates (and zeroes) the
// length a chunk declares before it finds the bytes missing. The image data is passed over. No
// state; any thread.
class PngChunks {
public:
    PngChunks() = delete;

    // More chunks than any picture has in front of its pixels: its header, palette,
    // transparency, colour space chunks and a few texts.
    static constexpr int kMaxChunksBeforeImage = 256;
    // More text than any picture carries: a title and a description take bytes, an editor's
    // metadata packet some kilobytes, the largest some hundreds.
    static constexpr qint64 kMaxTextBytes = 1024 * 1024;
    // More chunks than any picture has: the largest picture reply (PictureDecoder::kMaxBytes) in
    // image data chunks of 1 KB, where encoders write 8 KB and more.
    static constexpr int kMaxChunks = 4096;

    enum class Outcome { Taken, NoPng, TooManyChunks, TooMuchText, ChunkPastEnd };
    struct Walk {
        Outcome outcome = Outcome::NoPng;
        int chunksBeforeImage = 0;
        // Every chunk walked, up to the first over the bound.
        int chunks = 0;
        // The text counted, up to the first byte over the bound.
        qint64 textBytes = 0;
    };

    // Walks the PNG the device holds from its position on, to its end or its first refusal; a
    // device that can seek is put back where it stood.
    static Walk walk(QIODevice& device);
};
