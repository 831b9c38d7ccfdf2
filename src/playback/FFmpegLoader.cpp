/*
 * Finds FFmpeg functions by name in its four libraries, whose file names carry the major versions
 * of the headers compiled in, through one LazyLibraries made at the first call.
 */
#include "playback/FFmpegLoader.h"

#include "platform/LazyLibraries.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
}

#include <QByteArray>

namespace {

// The sonames of the ABI the headers describe.
QByteArray soname(const char* stem, int major) { return QByteArray("lib") + stem + ".so." + QByteArray::number(major); }

} // namespace

void* FFmpegLoader::function(const char* name)
{
    // Static, so the pointers taken with constData() below stay valid between calls.
    static const QByteArray sonames[] = {
        soname("avutil", LIBAVUTIL_VERSION_MAJOR),
        soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
        soname("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
    // Dependencies first.
    static LazyLibraries& libraries = *new LazyLibraries(
        "FFmpeg", {sonames[0].constData(), sonames[1].constData(), sonames[2].constData(), sonames[3].constData()});
    return libraries.function(name);
}
