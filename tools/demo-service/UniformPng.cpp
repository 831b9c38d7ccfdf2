/*
 * Builds a PNG in memory as a signature followed by IHDR, PLTE for palette images, IDAT and IEND.
 * One pixel is encoded once, repeated into a row, and that row is fed to zlib as often as the
 * image or Adam7 pass needs it, so memory holds a single row and the compressed output. The public
 * chunk call goes through the same framing helper as the whole picture.
 */
#include "UniformPng.h"

#include <zlib.h>

#include <array>
#include <vector>

namespace {

constexpr std::uint8_t kRed = 0x8a, kGreen = 0x3b, kBlue = 0x2e, kGrey = 0x4f;

void putBigEndian32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

void putChunk(std::string& out, const char* type, const std::string& data)
{
    putBigEndian32(out, std::uint32_t(data.size()));
    // The CRC covers the type and data but not the length, so both are joined before it is
    // computed. Exactly four bytes are read from type.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian32(
        out, std::uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// One pixel's bytes: each channel's 8-bit value, twice over at 16 bits.
std::string pixel(int bitDepth, UniformPng::ColourType type)
{
    std::vector<std::uint8_t> channels;
    switch (type) {
    case UniformPng::Grey: channels = {kGrey}; break;
    case UniformPng::GreyAlpha: channels = {kGrey, 0xff}; break;
    case UniformPng::Rgb: channels = {kRed, kGreen, kBlue}; break;
    case UniformPng::Rgba: channels = {kRed, kGreen, kBlue, 0xff}; break;
    case UniformPng::Palette: channels = {0}; break;
    }
    std::string out;
    // At 16 bits both bytes are equal, so 0x8a becomes 0x8a8a, the same fraction of full scale. A
    // palette pixel is the index 0, not a colour.
    for (std::uint8_t c : channels)
        out.append(bitDepth == 16 ? 2 : 1, char(c));
    return out;
}

// Adam7's passes: first column and row, then the step between columns and between rows.
struct Pass {
    int x, y, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// Deflates the rows of every pass, one row at a time: each row is its filter byte and pixels.
std::string compressedRows(int width, int height, const std::string& onePixel, bool interlaced)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string out;
    std::vector<char> buffer(1 << 16);
    auto feed = [&](const std::string& row, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        stream.avail_in = uInt(row.size());
        // A full output buffer may mean that deflate holds more, so it is called again until it
        // leaves space over.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    const std::vector<Pass> passes =
        interlaced ? std::vector<Pass>(kAdam7.begin(), kAdam7.end()) : std::vector<Pass>{{0, 0, 1, 1}};
    for (const Pass& pass : passes) {
        // Rounds up to count the pixels this pass owns: for the pass starting at column 4 with
        // step 8, width 5 gives (5-4+7)/8 = 1 and width 4 gives 0. An empty pass must add nothing,
        // not even filter bytes.
        const int columns = (width - pass.x + pass.dx - 1) / pass.dx;
        const int rows = (height - pass.y + pass.dy - 1) / pass.dy;
        if (columns <= 0 || rows <= 0)
            continue;
        std::string row(1, '\0'); // filter: none
        for (int i = 0; i < columns; ++i)
            row += onePixel;
        for (int r = 0; r < rows; ++r)
            feed(row, Z_NO_FLUSH);
    }
    // Earlier calls may leave data inside deflate; finishing with no input flushes it and writes
    // the stream's trailer.
    feed(std::string(), Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

std::string UniformPng::chunk(const char* type, const std::string& data)
{
    std::string out;
    putChunk(out, type, data);
    return out;
}

std::string UniformPng::bytes(int width, int height, int bitDepth, ColourType colourType, bool interlaced)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian32(header, std::uint32_t(width));
    putBigEndian32(header, std::uint32_t(height));
    header += char(bitDepth);
    header += char(colourType);
    header += std::string(2, '\0'); // compression and filter methods
    header += char(interlaced ? 1 : 0);
    putChunk(out, "IHDR", header);
    // The palette has to come before IDAT. Its single entry is the one index 0 selects.
    if (colourType == Palette)
        putChunk(out, "PLTE", std::string{char(kRed), char(kGreen), char(kBlue)});
    putChunk(out, "IDAT", compressedRows(width, height, pixel(bitDepth, colourType), interlaced));
    putChunk(out, "IEND", std::string());
    return out;
}
