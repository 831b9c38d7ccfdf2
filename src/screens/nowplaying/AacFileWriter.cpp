/*
 * Turns interleaved 16-bit samples into an AAC track in an MPEG-4 file by means of FFmpeg. open()
 * sets up muxer, encoder and file; write() gathers bytes in m_pending and cuts whole encoder
 * frames from them; encodeFrame() converts one frame and drain() moves finished packets to the
 * file. The first failure sets m_failed, which stops further encoding and makes finish() delete
 * the file. A non-null m_format is what marks the writer as open.
 */
#include "screens/nowplaying/AacFileWriter.h"

#include "screens/nowplaying/NowPlayingLog.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>

AacFileWriter::AacFileWriter() = default;

AacFileWriter::~AacFileWriter()
{
    if (isOpen())
        abort();
}

bool AacFileWriter::open(const QString& path, int sampleRate, int channels)
{
    // Must run before m_path changes, because abort() removes the file at m_path.
    if (isOpen())
        abort();
    m_path = path;
    m_channels = channels;
    m_pending.clear();
    m_pts = 0;
    m_failed = false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || avformat_alloc_output_context2(&m_format, nullptr, "mp4", nullptr) < 0) {
        qCWarning(lcNowPlaying) << "no AAC encoder or MPEG-4 writer";
        return false;
    }
    m_encoder = avcodec_alloc_context3(codec);
    m_encoder->sample_rate = sampleRate;
    m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_encoder->bit_rate = kBitRate;
    // One tick is one sample, so m_pts can simply count samples per channel.
    m_encoder->time_base = AVRational{1, sampleRate};
    av_channel_layout_default(&m_encoder->ch_layout, channels);
    // Such a container keeps the encoder's setup data in its header; the flag has to be set before
    // the encoder is opened.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream || avcodec_open2(m_encoder, codec, nullptr) < 0
        || avcodec_parameters_from_context(stream->codecpar, m_encoder) < 0) {
        qCWarning(lcNowPlaying) << "cannot set up the AAC encoder";
        // No file exists yet, so close() is enough here; once avio_open() has succeeded, a failure
        // needs abort().
        close();
        return false;
    }
    stream->time_base = m_encoder->time_base;
    if (avio_open(&m_format->pb, QFile::encodeName(path).constData(), AVIO_FLAG_WRITE) < 0) {
        qCWarning(lcNowPlaying) << "cannot create the recording" << path;
        close();
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (avformat_write_header(m_format, nullptr) < 0) {
        qCWarning(lcNowPlaying) << "cannot write the recording's header" << path;
        abort();
        return false;
    }
    return true;
}

bool AacFileWriter::write(const QByteArray& pcm)
{
    if (!isOpen() || m_failed)
        return false;
    m_pending.append(pcm);
    // Bytes in one full encoder frame: 1024 samples in mono take 2048 bytes, so of 5000 waiting
    // bytes two frames are encoded and 904 stay for the next call.
    const qsizetype frameBytes = qsizetype(m_encoder->frame_size) * m_channels * 2;
    qsizetype used = 0;
    while (m_pending.size() - used >= frameBytes && !m_failed) {
        encodeFrame(reinterpret_cast<const qint16*>(m_pending.constData() + used), m_encoder->frame_size);
        used += frameBytes;
    }
    // Removed once after the loop, so the remaining bytes are not moved for each frame.
    m_pending.remove(0, used);
    return !m_failed;
}

bool AacFileWriter::encodeFrame(const qint16* samples, int frames)
{
    // av_frame_unref() below resets these fields, so they are filled in again for each frame;
    // av_frame_get_buffer() needs sample count, format and layout to size the planes.
    m_frame->nb_samples = frames;
    m_frame->format = m_encoder->sample_fmt;
    m_frame->sample_rate = m_encoder->sample_rate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout);
    m_frame->pts = m_pts;
    if (av_frame_get_buffer(m_frame, 0) < 0) {
        m_failed = true;
        return false;
    }
    for (int c = 0; c < m_channels; ++c) {
        auto* plane = reinterpret_cast<float*>(m_frame->data[c]);
        for (int i = 0; i < frames; ++i) {
            qint16 sample;
            // Picks channel c out of the interleaved samples: in stereo, i = 3 and c = 1 read
            // sample 7. memcpy does not depend on the alignment of the byte buffer.
            std::memcpy(&sample, samples + qsizetype(i) * m_channels + c, sizeof sample);
            // Maps -32768 to -1.0 and 32767 to just under 1.0.
            plane[i] = float(sample) / 32768.0f;
        }
    }
    m_pts += frames;
    const bool sent = avcodec_send_frame(m_encoder, m_frame) >= 0;
    av_frame_unref(m_frame);
    if (!sent) {
        qCWarning(lcNowPlaying) << "the AAC encoder refused a frame";
        m_failed = true;
        return false;
    }
    return drain();
}

bool AacFileWriter::drain()
{
    // The encoder buffers input, so one frame sent may yield no packet or several.
    while (avcodec_receive_packet(m_encoder, m_packet) == 0) {
        // The muxer may have changed the stream's time base while writing the header, so the times
        // are converted from the encoder's.
        av_packet_rescale_ts(m_packet, m_encoder->time_base, m_format->streams[0]->time_base);
        m_packet->stream_index = 0;
        // This call takes over the packet's data, which is why there is no unref here.
        if (av_interleaved_write_frame(m_format, m_packet) < 0) {
            qCWarning(lcNowPlaying) << "cannot write to the recording" << m_path;
            m_failed = true;
        }
    }
    return !m_failed;
}

bool AacFileWriter::finish()
{
    if (!isOpen())
        return false;
    // Here a frame is one sample of each channel. The rest goes out as a short last frame: 904
    // bytes in mono make 452 samples. An incomplete trailing sample is dropped.
    const int frameBytes = m_channels * 2;
    if (!m_failed && m_pending.size() >= frameBytes)
        encodeFrame(reinterpret_cast<const qint16*>(m_pending.constData()), int(m_pending.size() / frameBytes));
    m_pending.clear();
    if (!m_failed) {
        // A null frame tells the encoder that the input has ended; drain() then collects what it
        // still held. This has to come before the trailer.
        avcodec_send_frame(m_encoder, nullptr);
        drain();
    }
    if (!m_failed && av_write_trailer(m_format) < 0) {
        qCWarning(lcNowPlaying) << "cannot finish the recording" << m_path;
        m_failed = true;
    }
    const bool ok = !m_failed;
    close();
    if (!ok)
        QFile::remove(m_path);
    return ok;
}

void AacFileWriter::abort()
{
    close();
    QFile::remove(m_path);
}

void AacFileWriter::close()
{
    // avformat_free_context() does not close the file, so that is done first. The other free calls
    // null their pointers themselves, while m_format is reset by hand.
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
    avformat_free_context(m_format);
    m_format = nullptr;
    avcodec_free_context(&m_encoder);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}
