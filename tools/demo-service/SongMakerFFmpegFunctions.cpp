// The FFmpeg functions the song maker calls beyond those the application calls
// (src/playback/FFmpegFunctions.cpp, compiled into the service beside this file), each a
// forwarder to the function that FFmpegLoader looks up in the libraries it loads with the first
// call: the service loads FFmpeg only when it makes its songs. Compiled with hidden visibility,
// as the application's forwarders are, so FFmpeg's libraries never bind to these.
#include "playback/FFmpegLoader.h"

#include "platform/LazyLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avio.h>
}

#define MUBIX_FFMPEG_FORWARD(name, ...) MUBIX_LAZY_FORWARD(FFmpegLoader::function, name, __VA_ARGS__)

const AVCodec* avcodec_find_encoder_by_name(const char* name)
{
    MUBIX_FFMPEG_FORWARD(avcodec_find_encoder_by_name, name);
}

void avio_flush(AVIOContext* s) { MUBIX_FFMPEG_FORWARD(avio_flush, s); }
