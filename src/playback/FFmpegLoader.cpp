#include "playback/FFmpegLoader.h"

#include "playback/PlaybackLog.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
}

#include <QByteArray>

#include <dlfcn.h>
#include <iterator>

namespace {

struct Library {
    const char* stem;
    int major;
};

// Dependencies first; the names are the sonames of the ABI the headers describe.
constexpr Library kLibraries[] = {
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"swresample", LIBSWRESAMPLE_VERSION_MAJOR},
    {"avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"avformat", LIBAVFORMAT_VERSION_MAJOR},
};
constexpr int kLibraryCount = int(std::size(kLibraries));

// Loaded once, by the first thread that asks; the others wait for it.
struct Handles {
    void* handles[kLibraryCount] = {};

    Handles()
    {
        for (int i = 0; i < kLibraryCount; ++i) {
            const QByteArray soname =
                QByteArray("lib") + kLibraries[i].stem + ".so." + QByteArray::number(kLibraries[i].major);
            // Local: FFmpeg's names stay out of the process's global scope.
            handles[i] = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handles[i])
                qFatal("FFmpeg could not be loaded: %s", dlerror());
        }
        qCInfo(lcPlayback) << "FFmpeg loaded";
    }
};

} // namespace

void* FFmpegLoader::function(const char* name)
{
    static const Handles libraries;
    for (void* handle : libraries.handles) {
        if (void* found = dlsym(handle, name))
            return found;
    }
    qFatal("FFmpeg has no function %s", name);
}
