/*
 * Makes JPEG pictures in memory by feeding computed rows to libjpeg. The public methods all go
 * through encode(), which takes a scan script, a row filler and a quality; they differ in what
 * they pass, and bytes() can afterwards splice copies of the last scan into the finished stream.
 * The fillers depend only on their captured settings and the pixel's place, so equal arguments
 * draw equal pictures, and no state is kept between calls.
 */
#include "ProgressiveJpeg.h"

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr unsigned char kRed = 0x8a, kGreen = 0x3b, kBlue = 0x2e, kGrey = 0x4f;
constexpr int kAcCoefficients = 63;

// Fills the row'th row of the picture's samples.
using RowFill = std::function<void(int row, std::vector<JSAMPLE>& samples)>;

// Writes the picture with the given scan script (libjpeg's usual progressive one when empty),
// its rows as fill makes them, at the given quality (libjpeg's default when 0).
std::string encode(int width, int height, ProgressiveJpeg::Colour colour, const std::vector<jpeg_scan_info>& script,
                   const RowFill& fill, int quality = 0)
{
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors); // the demo's pictures are well formed: an error exits
    jpeg_create_compress(&encoder);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as it grows, so out and size are settled
    // only after jpeg_finish_compress(); freeing out is then left to this function.
    jpeg_mem_dest(&encoder, &out, &size);
    const bool grey = colour == ProgressiveJpeg::Grey;
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    encoder.input_components = grey ? 1 : 3;
    encoder.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, which must be set by now, and resets quality and scan script, which
    // must therefore be set after it.
    jpeg_set_defaults(&encoder); // 4:2:0 for colour
    if (quality > 0)
        jpeg_set_quality(&encoder, quality, TRUE);
    if (script.empty()) {
        jpeg_simple_progression(&encoder);
    } else {
        // libjpeg keeps the pointer, not a copy: the script has to outlive the compression.
        encoder.scan_info = script.data();
        encoder.num_scans = int(script.size());
    }
    jpeg_start_compress(&encoder, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(encoder.input_components));
    JSAMPROW rows[1] = {row.data()};
    while (encoder.next_scanline < encoder.image_height) {
        // One buffer serves every row and rows[0] points into it, so a filler must overwrite all
        // samples and never resize the vector.
        fill(int(encoder.next_scanline), row);
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// Every row of one colour.
RowFill flat(ProgressiveJpeg::Colour colour)
{
    return [grey = colour == ProgressiveJpeg::Grey](int, std::vector<JSAMPLE>& samples) {
        for (size_t i = 0; i < samples.size(); i += grey ? 1 : 3) {
            if (grey) {
                samples[i] = kGrey;
            } else {
                samples[i] = kRed;
                samples[i + 1] = kGreen;
                samples[i + 2] = kBlue;
            }
        }
    };
}

// A hash of the pixel's place: the same noise at every run.
std::uint32_t noiseAt(std::uint32_t x, std::uint32_t y)
{
    // Different multipliers keep (x, y) and (y, x) apart, and unsigned overflow simply wraps. The
    // shifts below carry high bits into the low ones.
    std::uint32_t h = x * 0x9e3779b1u ^ (y + 0x7f4a7c15u) * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// Colour rows of smooth waves under grain, as a photograph's texture.
RowFill grain(int amplitude)
{
    return [amplitude](int row, std::vector<JSAMPLE>& samples) {
        const int width = int(samples.size() / 3);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t noise = noiseAt(std::uint32_t(x), std::uint32_t(row));
            const int base[3] = {128 + (x * 97 / width) - (row * 61 / width), 96 + ((x + row) % 512) / 4,
                                 80 + ((x * 3 + row * 5) % 320) / 3};
            for (int c = 0; c < 3; ++c) {
                // An amplitude of 40 takes the remainder by 81, 0 to 80, and so shifts the base by
                // -40 to 40. Green's base reaches 223, and 223 + 40 = 263 is clamped to 255 rather
                // than wrapping to 7.
                const int value = base[c] + int((noise >> (8 * c)) % std::uint32_t(2 * amplitude + 1)) - amplitude;
                samples[size_t(x) * 3 + size_t(c)] = JSAMPLE(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        }
    };
}

// A scan of component 0 alone, for coefficients ss to se: al is the number of low bits held back,
// ah the al of the pass before, or 0 on a first pass.
jpeg_scan_info scan(int ss, int se, int ah, int al)
{
    jpeg_scan_info info{};
    info.comps_in_scan = 1;
    info.component_index[0] = 0;
    info.Ss = ss;
    info.Se = se;
    info.Ah = ah;
    info.Al = al;
    return info;
}

} // namespace

std::string ProgressiveJpeg::bytes(int width, int height, Colour colour, int repeats)
{
    std::string jpeg = encode(width, height, colour, {}, flat(colour));
    if (repeats <= 0)
        return jpeg;
    // The last scan, with the Huffman table written for it, up to the end of the picture.
    const size_t lastScan = jpeg.rfind("\xff\xda");
    const size_t table = jpeg.rfind("\xff\xc4", lastScan);
    // Searching from one byte earlier keeps this from finding the last scan again.
    const size_t scanBefore = jpeg.rfind("\xff\xda", lastScan - 1);
    // A table in front of the previous scan was not written for the last one, and copying from
    // there would take the previous scan along.
    const bool ownTable = table != std::string::npos && (scanBefore == std::string::npos || scanBefore < table);
    const size_t from = ownTable ? table : lastScan;
    // The two bytes of the end marker are cut off so that the copies go before it, and are put
    // back once at the end.
    const size_t end = jpeg.size() - 2;
    const std::string copy = jpeg.substr(from, end - from);
    std::string out = jpeg.substr(0, end);
    out.reserve(out.size() + copy.size() * size_t(repeats) + 2);
    for (int i = 0; i < repeats; ++i)
        out += copy;
    return out + "\xff\xd9";
}

std::string ProgressiveJpeg::coefficientApart(int width, int height, bool refined)
{
    const int al = refined ? 1 : 0;
    // DC goes first because libjpeg rejects a progressive script that sends a component's AC
    // before its DC.
    std::vector<jpeg_scan_info> script{scan(0, 0, 0, al)};
    for (int k = 1; k <= kAcCoefficients; ++k)
        script.push_back(scan(k, k, 0, al));
    // The second pass sends the one bit held back: its ah of 1 must match the first pass's al.
    // That makes 2 × (1 + 63) = 128 scans.
    if (refined) {
        script.push_back(scan(0, 0, 1, 0));
        for (int k = 1; k <= kAcCoefficients; ++k)
            script.push_back(scan(k, k, 1, 0));
    }
    return encode(width, height, Grey, script, flat(Grey));
}

std::string ProgressiveJpeg::grainy(int width, int height, int amplitude, int quality)
{
    return encode(width, height, Colour420, {}, grain(amplitude), quality);
}

std::string ProgressiveJpeg::componentsApart(int width, int height, int amplitude, int quality)
{
    std::vector<jpeg_scan_info> script;
    for (int component = 0; component < 3; ++component) {
        // The full range 0 to 63 with no bits held back is what makes libjpeg write sequential
        // scans instead of progressive ones.
        jpeg_scan_info info = scan(0, kAcCoefficients, 0, 0);
        info.component_index[0] = component;
        script.push_back(info);
    }
    // Zero amplitude needs flat(), since grain(0) would still draw the waves.
    return encode(width, height, Colour420, script, amplitude > 0 ? grain(amplitude) : flat(Colour420), quality);
}
