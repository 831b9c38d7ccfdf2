/*
 * Builds a square BMP in memory: the MD5 digest of the name gives two colours, and the pixels
 * blend diagonally between them after a 54-byte header.
 */
#include "DemoPicture.h"

#include "DemoText.h"

#include <cstdint>

namespace {

// Lowest byte first, as BMP stores its numbers, whatever the machine's own order.
void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xff);
}

void put16(std::string& out, uint16_t v)
{
    out += char(v & 0xff);
    out += char(v >> 8);
}

int hexByte(const std::string& hex, size_t at) { return std::stoi(hex.substr(at * 2, 2), nullptr, 16); }

} // namespace

std::string DemoPicture::bmp(const std::string& name, int side)
{
    const std::string digest = DemoText::md5Hex(name);
    const int from[3] = {hexByte(digest, 0), hexByte(digest, 1), hexByte(digest, 2)};
    const int to[3] = {hexByte(digest, 3), hexByte(digest, 4), hexByte(digest, 5)};
    // BMP rows fill a multiple of four bytes: 150 pixels take 450, rounded up to 452.
    const uint32_t rowBytes = (uint32_t(side) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * uint32_t(side);

    std::string out = "BM";
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);             // info header size
    put32(out, uint32_t(side)); // width
    put32(out, uint32_t(side)); // height, rows bottom-up
    put16(out, 1);              // planes
    put16(out, 24);             // bits per pixel
    put32(out, 0);              // no compression
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = 0; y < side; ++y) {
        std::string row;
        for (int x = 0; x < side; ++x) {
            // Runs from 0 in the first corner to just under 255 in the opposite one: 298 * 255 /
            // 300 = 253 for a side of 150.
            const int t = (x + y) * 255 / (2 * side);
            for (int c = 2; c >= 0; --c) // blue, green, red
                row += char(from[c] + (to[c] - from[c]) * t / 255);
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    return out;
}
