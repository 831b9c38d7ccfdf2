#include "ProgressiveJpeg.h"

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr unsigned char kRed = 0x8a, kGreen = 0x3b, kBlue = 0x2e, kGrey = 0x4f;
constexpr int kAcCoefficients = 63;

// Writes the picture with the given scan script (libjpeg's usual progressive one when empty).
std::string encode(int width, int height, ProgressiveJpeg::Colour colour, const std::vector<jpeg_scan_info>& script)
{
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors); // the demo's pictures are well formed: an error exits
    jpeg_create_compress(&encoder);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &out, &size);
    const bool grey = colour == ProgressiveJpeg::Grey;
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    encoder.input_components = grey ? 1 : 3;
    encoder.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&encoder); // 4:2:0 for colour
    if (script.empty()) {
        jpeg_simple_progression(&encoder);
    } else {
        encoder.scan_info = script.data();
        encoder.num_scans = int(script.size());
    }
    jpeg_start_compress(&encoder, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(encoder.input_components));
    for (size_t i = 0; i < row.size(); i += size_t(encoder.input_components)) {
        if (grey) {
            row[i] = kGrey;
        } else {
            row[i] = kRed;
            row[i + 1] = kGreen;
            row[i + 2] = kBlue;
        }
    }
    JSAMPROW rows[1] = {row.data()};
    while (encoder.next_scanline < encoder.image_height)
        jpeg_write_scanlines(&encoder, rows, 1);
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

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
    std::string jpeg = encode(width, height, colour, {});
    if (repeats <= 0)
        return jpeg;
    // The last scan, with the Huffman table written for it, up to the end of the picture.
    const size_t lastScan = jpeg.rfind("\xff\xda");
    const size_t table = jpeg.rfind("\xff\xc4", lastScan);
    const size_t scanBefore = jpeg.rfind("\xff\xda", lastScan - 1);
    const bool ownTable = table != std::string::npos && (scanBefore == std::string::npos || scanBefore < table);
    const size_t from = ownTable ? table : lastScan;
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
    std::vector<jpeg_scan_info> script{scan(0, 0, 0, al)};
    for (int k = 1; k <= kAcCoefficients; ++k)
        script.push_back(scan(k, k, 0, al));
    if (refined) {
        script.push_back(scan(0, 0, 1, 0));
        for (int k = 1; k <= kAcCoefficients; ++k)
            script.push_back(scan(k, k, 1, 0));
    }
    return encode(width, height, Grey, script);
}
