#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The answers the demo service can give in place of every picture, so that a probe can watch
// how the application meets a misbehaving service:
// - "oversized": a PNG of about 100 KB whose pixels are 5600 × 5600 (125 MB once decoded);
// - "deep": a PNG of about 150 KB whose pixels are 4096 × 4096 at 16 bits for each of four
//   channels (128 MiB once decoded), within the pixel count a picture may have;
// - "long": a PNG followed by zeros up to 100 MB;
// - "ico": an ICO of about 130 KB whose directory names one 1 × 1 32-bit icon, and whose icon
//   is the "deep" PNG; "ico-256" the same with a 256 × 256 entry;
// - "palette": a PNG of about 9 KB whose pixels are 2896 × 2896 palette entries;
// - "grey16": a PNG of about 16 KB whose pixels are 2896 × 2896 at 16 bits of grey;
// - "interlaced": a PNG whose pixels are 2048 × 2048 at 8 bits for each of four channels, in
//   interlaced rows;
// - "scans-N" (N a number): a grey 4096 × 4096 progressive JPEG of about 66 KB followed by N
//   more copies of its last AC refinement scan, some 35 bytes each, every one a walk over all
//   of its blocks;
// - "progressive": a 3900 × 3900 progressive JPEG of 4:2:0 colour, counted just within the bytes
//   a decode may hold;
// - "heavy": a 3900 × 3900 progressive JPEG of 4:2:0 colour and a photograph's grain, just under
//   the 4 MiB a picture reply may carry;
// - "large": the same at 3000 × 3000, whose decoding fits the bytes a decode may hold;
// - "figure": the same at 3570 × 2380, the largest picture of that shape within the README's
//   figure for it;
// - "truncated": the first half of a grey 4096 × 4096 progressive JPEG;
// - "comments-N" and "app1-N" (N a number): a 2048 × 2048 progressive JPEG of 4:2:0 colour with N
//   empty comment (or APP1) segments of four bytes each in front of its frame header;
// - "hidden-frame": a 4000 × 3000 progressive JPEG of 4:2:0 colour and a photograph's grain
//   (withHiddenFrame()), whose coefficients are more than a decode may hold;
// - "stuffed-N" (N a number): the "comments-N" picture with N blocks of 16,383 empty comments
//   behind a stuffed zero in front of its frame header (withStuffedComments()), 64 KiB each;
// - "components-apart": a 4000 × 3000 JPEG of 4:2:0 colour and a photograph's grain in
//   sequential scans of one component each, whose coefficients are held as a progressive one's;
// - "ztxt-N" and "itxt-N": a 64 × 64 PNG with N compressed text chunks (zTXt or iTXt) in front of
//   its image data, each of some 7.7 KB inflating to 7.9 MB of text;
// - "idat-N": a 256 × 256 PNG of colour noise whose image data (some 197 KB) comes in N chunks;
// - "empty-idat-N", "text-after-N" and "chunks-after-N": a 64 × 64 PNG with N more chunks after
//   its image data: empty image data chunks, text chunks of one character, or chunks of a type
//   no reader knows (and may pass over) of one byte;
// - "splt", "pcal" and "scal": a PNG of 4,044 bytes whose chunk of that type, after the header,
//   declares 1.86 GB;
// - "wide" and "wider": screenshots of 2473 × 1096 and 3024 × 1349 pixels, 8 bits for each of
//   four channels in rows in order, of some 140 and 190 KB, which are taken;
// - "html": a small HTML error page, the probes' anchor.
class ProbePictures {
public:
    struct Answer {
        std::shared_ptr<const std::string> body;
        std::string contentType;
    };

    // The answer of a mode; nothing for an unknown one.
    static std::optional<Answer> forMode(const std::string& mode);
    // The modes, for the service's usage line.
    static const char* modeNames();

    // An ICO of one icon whose directory entry names side × side pixels at 32 bits (0 < side
    // <= 256) and whose image is the given PNG, whatever size the PNG itself is.
    static std::string icoHolding(const std::string& png, int side);
    // The JPEG with count empty segments of the given marker (0xFE a comment, 0xE1 APP1), four
    // bytes each, in front of its frame header, or in front of its second scan.
    static std::string withSegments(const std::string& jpeg, int count, unsigned char marker, bool betweenScans = false);
    // The JPEG with, after its start, a stuffed zero (0xFF 0x00) and two bytes that read as the
    // length of a segment when the zero is taken for a marker, and a comment whose text is the
    // picture's own frame header marked baseline (SOF0): a walk that took the zero for a marker
    // would pass over the comment's marker and read its text as the frame.
    static std::string withHiddenFrame(const std::string& jpeg);
    // The JPEG with blocks of 64 KiB in front of its frame header, each a stuffed zero, then
    // commentsEach (up to 16,383) empty comments, then zeros: the first comment's marker reads as
    // a length that spans the block when the zero is taken for a marker.
    static std::string withStuffedComments(const std::string& jpeg, int blocks, int commentsEach = 16383);
    // The PNG with count text chunks of the given type ("tEXt", "zTXt", "iTXt") in front of its
    // image data, or after it, each holding textBytes of text (compressed for zTXt and iTXt).
    static std::string withTexts(const std::string& png, int count, const char* type, size_t textBytes,
                                 bool afterImage = false);
    // The PNG with count copies of a chunk (UniformPng::chunk) in front of its image data, or
    // after it.
    static std::string withChunks(const std::string& png, int count, const std::string& chunk, bool afterImage);
    // The PNG with its image data in count chunks of as even a length as its bytes allow (some
    // empty when they are fewer than count).
    static std::string withImageDataIn(const std::string& png, int count);
    // The PNG's signature and header, then a chunk of the given type that declares length bytes
    // and holds zeros up to bytes in all.
    static std::string withLongChunk(const std::string& png, const char* type, std::uint32_t length, size_t bytes);
};
