// The libjpeg functions the application calls, each a forwarder to the function of that name in
// libjpeg, which is loaded by the first call: the pictures it decodes come from the service, on
// pool threads, after the window shows. This file is compiled on its own with hidden visibility,
// as the other forwarders are: a program that links libjpeg itself (a test, the demo service)
// keeps its own calls on libjpeg's functions. A new libjpeg function in the application's code
// needs its forwarder here.
#include "platform/LazyLibraries.h"

#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace {

void* jpegFunction(const char* name)
{
    static LazyLibraries& libjpeg = *new LazyLibraries("libjpeg", {"libjpeg.so.62"});
    return libjpeg.function(name);
}

} // namespace

#define MUBIX_JPEG_FORWARD(name, ...) MUBIX_LAZY_FORWARD(jpegFunction, name, __VA_ARGS__)

jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err) { MUBIX_JPEG_FORWARD(jpeg_std_error, err); }

void jpeg_CreateDecompress(j_decompress_ptr cinfo, int version, size_t structsize)
{
    MUBIX_JPEG_FORWARD(jpeg_CreateDecompress, cinfo, version, structsize);
}

void jpeg_destroy_decompress(j_decompress_ptr cinfo) { MUBIX_JPEG_FORWARD(jpeg_destroy_decompress, cinfo); }

int jpeg_read_header(j_decompress_ptr cinfo, boolean require_image)
{
    MUBIX_JPEG_FORWARD(jpeg_read_header, cinfo, require_image);
}

void jpeg_calc_output_dimensions(j_decompress_ptr cinfo) { MUBIX_JPEG_FORWARD(jpeg_calc_output_dimensions, cinfo); }

boolean jpeg_start_decompress(j_decompress_ptr cinfo) { MUBIX_JPEG_FORWARD(jpeg_start_decompress, cinfo); }

JDIMENSION jpeg_read_scanlines(j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION max_lines)
{
    MUBIX_JPEG_FORWARD(jpeg_read_scanlines, cinfo, scanlines, max_lines);
}

// Handed to libjpeg as the source's resync step: the forwarder's address serves as the function.
boolean jpeg_resync_to_restart(j_decompress_ptr cinfo, int desired)
{
    MUBIX_JPEG_FORWARD(jpeg_resync_to_restart, cinfo, desired);
}
