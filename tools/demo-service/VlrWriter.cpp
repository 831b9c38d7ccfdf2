/*
 * Turns timed lyric rows into text, and text into a packed file: compress, scramble the compressed
 * bytes, then prepend the plain header. The text and pack steps are separate, so pack accepts any
 * string.
 */
#include "VlrWriter.h"

#include <zlib.h>

namespace {

const unsigned char kTable[16] = {0x9a, 0x1f, 0xc3, 0xe8, 0x6b, 0x0d, 0x27, 0xf4,
                                  0xe5, 0xa8, 0x9c, 0x3b, 0x1d, 0x6f, 0x0e, 0x72};

std::string deflateAll(const std::string& input, bool gzip)
{
    z_stream stream = {};
    // 15 bits of window; 16 more asks for a gzip member instead of a zlib stream.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Sized to zlib's worst case, so a single finishing call can take all the input; any status
    // but stream end counts as failure.
    std::string out(deflateBound(&stream, uLong(input.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    out.resize(written);
    return out;
}

} // namespace

std::string VlrWriter::text(const std::vector<Row>& rows, const std::string& title)
{
    std::string out = "[ti:" + title + "]\r\n[ar:]\r\n[al:]\r\n[by:]\r\n[offset:0]\r\n";
    for (const Row& row : rows) {
        // A row at 1000 lasting 2000 with one word "la" of 500 gives "[1000,2000]<0,500,0>la".
        out += "[" + std::to_string(row.startMs) + "," + std::to_string(row.durationMs) + "]";
        for (const Word& word : row.words)
            out += "<" + std::to_string(word.offsetMs) + "," + std::to_string(word.durationMs) + ",0>" + word.text;
        out += "\r\n";
    }
    return out;
}

std::string VlrWriter::pack(const std::string& text, bool gzip, const std::string& header)
{
    std::string body = deflateAll(text, gzip);
    // Even empty text compresses to a non-empty stream, so an empty body can only mean failure.
    if (body.empty())
        return {};
    scramble(body);
    std::string head = header;
    // Longer headers are cut and shorter ones padded with zero bytes, keeping the body at offset
    // 4.
    head.resize(4, '\0');
    return head + body;
}

void VlrWriter::scramble(std::string& body)
{
    // XOR is its own inverse, so a second call restores the bytes. Byte 16 uses entry 0 again.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char(static_cast<unsigned char>(body[i]) ^ kTable[i % 16]);
}
