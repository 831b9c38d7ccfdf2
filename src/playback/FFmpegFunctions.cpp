// The FFmpeg functions the application calls, each a forwarder to the function of that name in
// FFmpeg's libraries, which FFmpegLoader loads with the first call. This file is compiled on its
// own with hidden visibility: the forwarders serve the application library's calls and are not
// exported from it, so a process that also links FFmpeg (a test, the demo service) keeps its own
// calls on FFmpeg's functions, and FFmpeg's libraries never bind to these.
#include "playback/FFmpegLoader.h"

#include "platform/LazyLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

// Some of these are deprecated in FFmpeg's headers; the application's calls are what they are.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#define MUBIX_FFMPEG_FORWARD(name, ...) MUBIX_LAZY_FORWARD(FFmpegLoader::function, name, __VA_ARGS__)

// Each definition here must repeat the header's parameter types exactly. It takes its C linkage
// from the header's declaration; with one type changed it would become a separate C++ overload,
// and the application's calls would stay unresolved.
AVBufferRef* av_buffer_alloc(size_t size) { MUBIX_FFMPEG_FORWARD(av_buffer_alloc, size); }

// A buffer with more than one reference is not writable and has to be copied before it is changed.
int av_buffer_is_writable(const AVBufferRef* buf) { MUBIX_FFMPEG_FORWARD(av_buffer_is_writable, buf); }

// Takes the address of the caller's pointer and sets the pointer to null, as the other functions
// here with a double pointer to free do.
void av_buffer_unref(AVBufferRef** buf) { MUBIX_FFMPEG_FORWARD(av_buffer_unref, buf); }

// Releases what dst held before, so dst must be zeroed or already valid, not raw memory.
int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src)
{
    MUBIX_FFMPEG_FORWARD(av_channel_layout_copy, dst, src);
}

// Overwrites the layout without reading it, which is why the movie player can pass an
// uninitialised local.
void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels)
{
    MUBIX_FFMPEG_FORWARD(av_channel_layout_default, ch_layout, nb_channels);
}

void av_dict_free(AVDictionary** m) { MUBIX_FFMPEG_FORWARD(av_dict_free, m); }

// Creates the dictionary when *pm is null, so videoOpenOptions() can start from a null pointer.
int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags)
{
    MUBIX_FFMPEG_FORWARD(av_dict_set, pm, key, value, flags);
}

// The result is a stream index, or negative when no stream fits; Codec::open() checks it and the
// decoder before using either.
int av_find_best_stream(AVFormatContext* ic, AVMediaType type, int wanted_stream_nb, int related_stream,
                        const AVCodec** decoder_ret, int flags)
{
    MUBIX_FFMPEG_FORWARD(av_find_best_stream, ic, type, wanted_stream_nb, related_stream, decoder_ret, flags);
}

const AVInputFormat* av_find_input_format(const char* short_name)
{
    MUBIX_FFMPEG_FORWARD(av_find_input_format, short_name);
}

AVFrame* av_frame_alloc() { MUBIX_FFMPEG_FORWARD(av_frame_alloc); }

void av_frame_free(AVFrame** frame) { MUBIX_FFMPEG_FORWARD(av_frame_free, frame); }

// The frame's format and its dimensions, or its sample count and channel layout, must be set
// first, as the buffer size follows from them.
int av_frame_get_buffer(AVFrame* frame, int align) { MUBIX_FFMPEG_FORWARD(av_frame_get_buffer, frame, align); }

// Drops the data but keeps the frame for reuse; the movie player's drain does this for skipped
// frames too.
void av_frame_unref(AVFrame* frame) { MUBIX_FFMPEG_FORWARD(av_frame_unref, frame); }

void av_free(void* ptr) { MUBIX_FFMPEG_FORWARD(av_free, ptr); }

// Expects the address of a pointer although the type says void*; the compiler does not notice when
// the pointer itself is passed.
void av_freep(void* ptr) { MUBIX_FFMPEG_FORWARD(av_freep, ptr); }

// Takes over the packet's data reference and leaves the packet blank, so its contents cannot be
// used afterwards.
int av_interleaved_write_frame(AVFormatContext* s, AVPacket* pkt)
{
    MUBIX_FFMPEG_FORWARD(av_interleaved_write_frame, s, pkt);
}

// Memory from here goes back through av_free() or av_freep(), not through free() or delete.
void* av_malloc(size_t size) { MUBIX_FFMPEG_FORWARD(av_malloc, size); }

void* av_mallocz(size_t size) { MUBIX_FFMPEG_FORWARD(av_mallocz, size); }

AVPacket* av_packet_alloc() { MUBIX_FFMPEG_FORWARD(av_packet_alloc); }

void av_packet_free(AVPacket** pkt) { MUBIX_FFMPEG_FORWARD(av_packet_free, pkt); }

void av_packet_free_side_data(AVPacket* pkt) { MUBIX_FFMPEG_FORWARD(av_packet_free_side_data, pkt); }

uint8_t* av_packet_get_side_data(const AVPacket* pkt, AVPacketSideDataType type, size_t* size)
{
    MUBIX_FFMPEG_FORWARD(av_packet_get_side_data, pkt, type, size);
}

uint8_t* av_packet_new_side_data(AVPacket* pkt, AVPacketSideDataType type, size_t size)
{
    MUBIX_FFMPEG_FORWARD(av_packet_new_side_data, pkt, type, size);
}

void av_packet_rescale_ts(AVPacket* pkt, AVRational tb_src, AVRational tb_dst)
{
    MUBIX_FFMPEG_FORWARD(av_packet_rescale_ts, pkt, tb_src, tb_dst);
}

// A packet filled by av_read_frame() holds a reference, which decode() gives back once the codec
// has taken the packet.
void av_packet_unref(AVPacket* pkt) { MUBIX_FFMPEG_FORWARD(av_packet_unref, pkt); }

int av_probe_input_buffer2(AVIOContext* pb, const AVInputFormat** fmt, const char* url, void* logctx,
                           unsigned int offset, unsigned int max_probe_size)
{
    MUBIX_FFMPEG_FORWARD(av_probe_input_buffer2, pb, fmt, url, logctx, offset, max_probe_size);
}

// Negative both at the end and on an error; decode() treats the two alike and drains the codecs.
int av_read_frame(AVFormatContext* s, AVPacket* pkt) { MUBIX_FFMPEG_FORWARD(av_read_frame, s, pkt); }

// Converts a count of bq units into cq units: 1024 at 1/48000 becomes 1920 at 1/90000.
int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq) { MUBIX_FFMPEG_FORWARD(av_rescale_q, a, bq, cq); }

// With stream index -1 the time is in AV_TIME_BASE units, so 2.5 s is 2500000. A backward seek may
// land before the target, hence the frames drain() skips.
int av_seek_frame(AVFormatContext* s, int stream_index, int64_t timestamp, int flags)
{
    MUBIX_FFMPEG_FORWARD(av_seek_frame, s, stream_index, timestamp, flags);
}

int av_write_trailer(AVFormatContext* s) { MUBIX_FFMPEG_FORWARD(av_write_trailer, s); }

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) { MUBIX_FFMPEG_FORWARD(avcodec_alloc_context3, codec); }

const AVCodec* avcodec_find_decoder(AVCodecID id) { MUBIX_FFMPEG_FORWARD(avcodec_find_decoder, id); }

const AVCodec* avcodec_find_encoder(AVCodecID id) { MUBIX_FFMPEG_FORWARD(avcodec_find_encoder, id); }

// Needed after a seek, and it also lets a decoder that was drained at the end of input take
// packets again.
void avcodec_flush_buffers(AVCodecContext* avctx) { MUBIX_FFMPEG_FORWARD(avcodec_flush_buffers, avctx); }

// Leaves the pointer null, so Codec's destructor can call it again after a failed open().
void avcodec_free_context(AVCodecContext** avctx) { MUBIX_FFMPEG_FORWARD(avcodec_free_context, avctx); }

int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options)
{
    MUBIX_FFMPEG_FORWARD(avcodec_open2, avctx, codec, options);
}

AVCodecParameters* avcodec_parameters_alloc() { MUBIX_FFMPEG_FORWARD(avcodec_parameters_alloc); }

int avcodec_parameters_copy(AVCodecParameters* dst, const AVCodecParameters* src)
{
    MUBIX_FFMPEG_FORWARD(avcodec_parameters_copy, dst, src);
}

void avcodec_parameters_free(AVCodecParameters** par) { MUBIX_FFMPEG_FORWARD(avcodec_parameters_free, par); }

int avcodec_parameters_from_context(AVCodecParameters* par, const AVCodecContext* codec)
{
    MUBIX_FFMPEG_FORWARD(avcodec_parameters_from_context, par, codec);
}

// Has to come before avcodec_open2(), which sets the decoder up from these values.
int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par)
{
    MUBIX_FFMPEG_FORWARD(avcodec_parameters_to_context, codec, par);
}

// One packet may yield several frames or none, so callers loop until the result is negative; that
// can merely mean more input is wanted.
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame)
{
    MUBIX_FFMPEG_FORWARD(avcodec_receive_frame, avctx, frame);
}

int avcodec_receive_packet(AVCodecContext* avctx, AVPacket* avpkt)
{
    MUBIX_FFMPEG_FORWARD(avcodec_receive_packet, avctx, avpkt);
}

int avcodec_send_frame(AVCodecContext* avctx, const AVFrame* frame)
{
    MUBIX_FFMPEG_FORWARD(avcodec_send_frame, avctx, frame);
}

// A null packet starts the draining that brings out the frames the decoder still holds.
int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt)
{
    MUBIX_FFMPEG_FORWARD(avcodec_send_packet, avctx, avpkt);
}

AVFormatContext* avformat_alloc_context() { MUBIX_FFMPEG_FORWARD(avformat_alloc_context); }

int avformat_alloc_output_context2(AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name,
                                   const char* filename)
{
    MUBIX_FFMPEG_FORWARD(avformat_alloc_output_context2, ctx, oformat, format_name, filename);
}

void avformat_close_input(AVFormatContext** s) { MUBIX_FFMPEG_FORWARD(avformat_close_input, s); }

int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options)
{
    MUBIX_FFMPEG_FORWARD(avformat_find_stream_info, ic, options);
}

void avformat_free_context(AVFormatContext* s) { MUBIX_FFMPEG_FORWARD(avformat_free_context, s); }

AVStream* avformat_new_stream(AVFormatContext* s, const AVCodec* c) { MUBIX_FFMPEG_FORWARD(avformat_new_stream, s, c); }

// On failure it frees the caller's context and nulls the pointer, so decode()'s
// avformat_free_context() then receives null.
int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options)
{
    MUBIX_FFMPEG_FORWARD(avformat_open_input, ps, url, fmt, options);
}

// May change the streams' time bases, so packet times are to be rescaled with the values found
// after this call.
int avformat_write_header(AVFormatContext* s, AVDictionary** options)
{
    MUBIX_FFMPEG_FORWARD(avformat_write_header, s, options);
}

// The buffer must come from av_malloc(), since FFmpeg may free it and put another in its place.
AVIOContext* avio_alloc_context(unsigned char* buffer, int buffer_size, int write_flag, void* opaque,
                                int (*read_packet)(void*, uint8_t*, int), int (*write_packet)(void*, uint8_t*, int),
                                int64_t (*seek)(void*, int64_t, int))
{
    MUBIX_FFMPEG_FORWARD(avio_alloc_context, buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek);
}

int avio_closep(AVIOContext** s) { MUBIX_FFMPEG_FORWARD(avio_closep, s); }

// Frees the context but not its buffer, which has to be released separately beforehand.
void avio_context_free(AVIOContext** s) { MUBIX_FFMPEG_FORWARD(avio_context_free, s); }

int avio_feof(AVIOContext* s) { MUBIX_FFMPEG_FORWARD(avio_feof, s); }

int avio_open(AVIOContext** s, const char* url, int flags) { MUBIX_FFMPEG_FORWARD(avio_open, s, url, flags); }

int swr_alloc_set_opts2(SwrContext** ps, AVChannelLayout* out_ch_layout, AVSampleFormat out_sample_fmt,
                        int out_sample_rate, AVChannelLayout* in_ch_layout, AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void* log_ctx)
{
    MUBIX_FFMPEG_FORWARD(swr_alloc_set_opts2, ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout,
                         in_sample_fmt, in_sample_rate, log_offset, log_ctx);
}

// Counts are per channel: a result of 1024 with two channels means 2048 values, so writeSound()
// multiplies its room by the channels.
int swr_convert(SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count)
{
    MUBIX_FFMPEG_FORWARD(swr_convert, s, out, out_count, in, in_count);
}

void swr_free(SwrContext** s) { MUBIX_FFMPEG_FORWARD(swr_free, s); }

// An upper bound that includes samples still held in the converter; writeSound() sizes its output
// by it.
int swr_get_out_samples(SwrContext* s, int in_samples) { MUBIX_FFMPEG_FORWARD(swr_get_out_samples, s, in_samples); }

int swr_init(SwrContext* s) { MUBIX_FFMPEG_FORWARD(swr_init, s); }
