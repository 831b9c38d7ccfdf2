#pragma once

#include <QString>
#include <QVector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

// The samples FFmpeg itself decodes from a song file, as 16-bit samples of at most two channels
// at the song's rate: the plainest road from the file to sound, which the engine's road (parser,
// queue buffers, audio queue) must match sample for sample. Empty when the file does not decode.
inline QVector<qint16> referenceDecode(const QString& path)
{
    QVector<qint16> out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return out;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
        ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
        : -1;
    const AVCodec* decoder = stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
    if (decoder && (codec = avcodec_alloc_context3(decoder))
        && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0) {
        codec->pkt_timebase = format->streams[stream]->time_base;
        const auto convert = [&] {
            const int channels = std::min(frame->ch_layout.nb_channels, 2);
            if (!swr) {
                AVChannelLayout layout;
                av_channel_layout_default(&layout, channels);
                swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
                swr_init(swr);
            }
            const qsizetype at = out.size();
            out.resize(at + qsizetype(frame->nb_samples) * channels);
            quint8* to[1] = {reinterpret_cast<quint8*>(out.data() + at)};
            const int n = swr_convert(swr, to, frame->nb_samples, const_cast<const quint8**>(frame->extended_data),
                                      frame->nb_samples);
            out.resize(at + qsizetype(std::max(n, 0)) * channels);
        };
        if (avcodec_open2(codec, decoder, nullptr) >= 0) {
            while (av_read_frame(format, pkt) >= 0) {
                if (pkt->stream_index == stream && avcodec_send_packet(codec, pkt) >= 0)
                    while (avcodec_receive_frame(codec, frame) >= 0)
                        convert();
                av_packet_unref(pkt);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    swr_free(&swr);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return out;
}
