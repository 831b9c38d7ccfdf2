/*
 * Opens a file, takes the codec, rate and channels from its first stream, then decodes the packets
 * to count the samples that really come out, rather than trusting a duration in the header.
 */
#pragma once

// What a sound file holds, as decoded by libavformat and libavcodec. For the test executables
// that link FFmpeg themselves.

#include <QFile>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

struct Decoded {
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    // Counted per channel: one second of stereo at 44100 Hz gives 44100, not 88200.
    qint64 samples = 0;
};

inline Decoded decode(const QString& path)
{
    Decoded d;
    AVFormatContext* format = nullptr;
    // A file that cannot be opened gives an empty codec name and zeros.
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return d;
    avformat_find_stream_info(format, nullptr);
    const AVCodecParameters* par = format->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    d.codec = QString::fromLatin1(avcodec_get_name(par->codec_id));
    d.sampleRate = par->sample_rate;
    d.channels = par->ch_layout.nb_channels;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, par);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto receive = [&] {
        // One packet may yield several frames or none, so this reads until the decoder wants more
        // input.
        while (avcodec_receive_frame(decoder, frame) == 0)
            d.samples += frame->nb_samples;
    };
    while (av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        receive();
    }
    // A null packet tells the decoder that the input has ended, so it hands out the frames it
    // still holds; without it the count could fall short.
    avcodec_send_packet(decoder, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return d;
}
