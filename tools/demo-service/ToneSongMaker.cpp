/*
 * Turns a song's notes into an MP3 held in memory. make picks and opens an encoder, writes the
 * header, has render compute all the samples, then feeds them in frame by frame while packets go
 * through the muxer into a MemoryFile. The encoder must then be flushed before the trailer is
 * written, and the I/O buffer emptied before the bytes are taken. Each failure it reports sets
 * m_error and returns an empty text.
 */
#include "ToneSongMaker.h"

#include "DemoCatalogue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A growing, seekable memory file: the MP3 muxer seeks back to fill in its length header.
struct MemoryFile {
    std::string bytes;
    int64_t pos = 0;

    // Overwrites in place and grows the text only when the write runs past its end: 20 bytes at
    // position 90 of 100 make it 110 long.
    static int write(void* opaque, uint8_t* buf, int size)
    {
        auto* self = static_cast<MemoryFile*>(opaque);
        if (self->pos + size > int64_t(self->bytes.size()))
            self->bytes.resize(size_t(self->pos + size));
        std::memcpy(self->bytes.data() + self->pos, buf, size_t(size));
        self->pos += size;
        return size;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<MemoryFile*>(opaque);
        const int64_t size = int64_t(self->bytes.size());
        // AVSEEK_FORCE is only a hint added to whence, so it is masked off. AVSEEK_SIZE asks for
        // the length and must not move the position.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: self->pos = offset; break;
        case SEEK_CUR: self->pos += offset; break;
        case SEEK_END: self->pos = size + offset; break;
        default: return -1;
        }
        return self->pos < 0 ? -1 : self->pos;
    }
};

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FormatContextFree {
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
struct IoContextFree {
    void operator()(AVIOContext* io) const
    {
        // avio_context_free leaves the buffer alone, and libavformat may have replaced the one
        // first given, so the current pointer is freed here.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Prefers LAME and otherwise takes whatever MP3 encoder libavcodec has; the result may be null,
// which make checks.
const AVCodec* findMp3Encoder()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    return codec ? codec : avcodec_find_encoder(AV_CODEC_ID_MP3);
}

// The first sample format of the encoder that we can fill (mono, so planar equals packed).
AVSampleFormat usableFormat(const AVCodec* codec)
{
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16)
            return *f;
    }
    return AV_SAMPLE_FMT_NONE;
}

} // namespace

std::vector<float> ToneSongMaker::render(const DemoSong& song)
{
    // Rounded down to whole samples: a note of 0.25 seconds takes 11025.
    const int perNote = int(song.noteSeconds * kSampleRate);
    std::vector<float> samples;
    samples.reserve(size_t(perNote) * song.notes.size());
    // Oscillator and decay run as recurrences: no maths library call per sample.
    const double attack = 0.01 * kSampleRate;
    // Multiplied in once per sample, this brings the level down to e^-3, about 0.05, by the end of
    // the note.
    const double decay = std::exp(-3.0 / perNote);
    for (int note : song.notes) {
        // The phase advance per sample in radians. Notes are MIDI numbers: 69 is 440 Hz, and 81,
        // twelve semitones up, is 880 Hz.
        const double step = 2 * M_PI * 440.0 * std::pow(2.0, (note - 69) / 12.0) / kSampleRate;
        const double c = std::cos(step), s = std::sin(step);
        // x and y are the cosine and sine of the phase. Each note starts again at phase 0 and full
        // level.
        double x = 1, y = 0, level = 1;
        for (int i = 0; i < perNote; ++i) {
            // A short attack and a decay keep the note edges free of clicks.
            const double envelope = std::min(1.0, i / attack) * level;
            // The double and triple angle formulas give the second and third harmonics from x and
            // y alone. The sum stays within 1.4, so a sample stays within 0.42 and cannot overflow
            // when scaled to 16 bits.
            const double harmonics = y + 0.3 * (2 * x * y) + 0.1 * (3 * y - 4 * y * y * y);
            samples.push_back(float(0.3 * envelope * harmonics));
            const double nx = x * c - y * s;
            y = x * s + y * c;
            x = nx;
            level *= decay;
        }
    }
    return samples;
}

std::string ToneSongMaker::make(const DemoSong& song)
{
    const AVCodec* codec = findMp3Encoder();
    const AVSampleFormat format = codec ? usableFormat(codec) : AV_SAMPLE_FMT_NONE;
    if (format == AV_SAMPLE_FMT_NONE) {
        m_error = "libavcodec has no usable MP3 encoder";
        return {};
    }

    std::unique_ptr<AVCodecContext, CodecContextFree> enc(avcodec_alloc_context3(codec));
    enc->sample_rate = kSampleRate;
    enc->sample_fmt = format;
    enc->bit_rate = kBitRate;
    enc->time_base = AVRational{1, kSampleRate};
    enc->flags |= AV_CODEC_FLAG_BITEXACT;
    av_channel_layout_default(&enc->ch_layout, 1);

    AVFormatContext* rawFormat = nullptr;
    avformat_alloc_output_context2(&rawFormat, nullptr, "mp3", nullptr);
    std::unique_ptr<AVFormatContext, FormatContextFree> out(rawFormat);
    // Opening comes before the stream is set up, because it fills in encoder fields such as
    // frame_size that are used further down.
    if (!out || avcodec_open2(enc.get(), codec, nullptr) < 0) {
        m_error = "cannot open the MP3 encoder";
        return {};
    }

    // Declared before the I/O context, which keeps a pointer to it, so that it is destroyed after
    // it.
    MemoryFile file;
    constexpr int kIoBuffer = 4096;
    std::unique_ptr<AVIOContext, IoContextFree> io(avio_alloc_context(static_cast<unsigned char*>(av_malloc(kIoBuffer)),
                                                                      kIoBuffer, 1, &file, nullptr, &MemoryFile::write,
                                                                      &MemoryFile::seek));
    io->seekable = AVIO_SEEKABLE_NORMAL;
    out->pb = io.get();
    out->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    av_dict_set(&out->metadata, "title", song.title.c_str(), 0);
    av_dict_set(&out->metadata, "artist", song.singer.c_str(), 0);

    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    avcodec_parameters_from_context(stream->codecpar, enc.get());
    stream->time_base = enc->time_base;
    if (avformat_write_header(out.get(), nullptr) < 0) {
        m_error = "cannot write the MP3 header";
        return {};
    }

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    const auto drain = [&] {
        while (avcodec_receive_packet(enc.get(), packet.get()) == 0) {
            // The muxer may change the stream's time base while writing the header, so the stamps
            // are converted from the encoder's.
            av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(out.get(), packet.get());
        }
    };

    const std::vector<float> pcm = render(song);
    const int64_t total = int64_t(pcm.size());
    for (int64_t done = 0; done < total;) {
        // The last frame may be shorter: with frames of 1152, 50000 samples make 43 full ones and
        // one of 464.
        frame->nb_samples = int(std::min<int64_t>(enc->frame_size, total - done));
        frame->format = format;
        frame->sample_rate = kSampleRate;
        av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
        // With a time base of 1/44100 the time stamp is simply the number of samples already sent.
        frame->pts = done;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            m_error = "out of memory";
            return {};
        }
        for (int i = 0; i < frame->nb_samples; ++i) {
            const float s = pcm[size_t(done + i)];
            if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float*>(frame->data[0])[i] = s;
            else
                reinterpret_cast<int16_t*>(frame->data[0])[i] = int16_t(std::lround(s * 32767));
        }
        done += frame->nb_samples;
        if (avcodec_send_frame(enc.get(), frame.get()) < 0) {
            m_error = "the MP3 encoder refused a frame";
            return {};
        }
        // Drops the buffer and resets the fields, which is why each pass sets them all again.
        av_frame_unref(frame.get());
        drain();
    }
    // A null frame tells the encoder that no more input follows, so the drain after it collects
    // the packets still held back.
    avcodec_send_frame(enc.get(), nullptr);
    drain();
    av_write_trailer(out.get());
    avio_flush(io.get());
    // Set only on success, so after a failed call seconds() still tells the length of the last
    // song made.
    m_samples = total;
    return std::move(file.bytes);
}
