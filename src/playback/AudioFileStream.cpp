#include "playback/AudioFileStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
}

#include <cstring>

namespace {

// The byte runs handed to the parser are this small; the source decides how many are ready.
constexpr int kReadPiece = 1200;

// The most bytes read while the first frames of a raw frame stream tell its format.
constexpr qint64 kMaxAnalysisBytes = 1024 * 1024;

// The file types the parser reads: each hint with the demuxer that reads it.
struct FileType {
    quint32 hint;
    const char* demuxer;
};
constexpr FileType kFileTypes[] = {
    {fourCC("MPG3"), "mp3"},
    {fourCC("WAVE"), "wav"},
    {fourCC("AIFC"), "aiff"},
    {fourCC("AIFF"), "aiff"},
    {fourCC("m4af"), "mov,mp4,m4a,3gp,3g2,mj2"},
    {fourCC("mp4f"), "mov,mp4,m4a,3gp,3g2,mj2"},
    {fourCC("caff"), "caf"},
    {fourCC("adts"), "aac"},
};

// The demuxer that a file-type hint names, used when the bytes alone do not tell.
const char* demuxerForHint(quint32 hint)
{
    for (const FileType& type : kFileTypes)
        if (hint == type.hint)
            return type.demuxer;
    return nullptr;
}

// Whether the bytes were taken for one of the audio file types the parser reads. Bytes that look
// like anything else (a subtitle or lyric text, whose demuxers read the whole stream into memory
// before the first packet, or a video) are read as the hint's type.
bool readsAudioFile(const AVInputFormat* format)
{
    for (const FileType& type : kFileTypes)
        if (format && std::strcmp(format->name, type.demuxer) == 0)
            return true;
    return false;
}

bool waitsForSeeks(const AVInputFormat* format)
{
    return format && std::strcmp(format->name, "mp3") != 0 && std::strcmp(format->name, "aac") != 0;
}

quint32 upperBoundFor(const AVCodecParameters* par)
{
    const int rate = par->sample_rate > 0 ? par->sample_rate : 44100;
    switch (par->codec_id) {
    case AV_CODEC_ID_MP3: {
        // Layer III frame: 144 (72 below 32 kHz) * bit rate / rate, plus a padding byte. The
        // stream's own bit rate is only its average when the rate varies: the largest frame is
        // the one at the layer's top bit rate (320 kb/s, 160 kb/s below 32 kHz).
        const bool low = rate < 32000;
        const qint64 topBitRate = low ? 160000 : 320000;
        const int factor = low ? 72 : 144;
        return quint32(factor * topBitRate / rate + 1);
    }
    case AV_CODEC_ID_AAC:
        // 6144 bits per channel and frame.
        return quint32(768 * std::max(par->ch_layout.nb_channels, 1));
    default:
        // Sample runs (PCM) are read up to 4096 bytes at a time, whole blocks each.
        return par->block_align > 0 ? quint32(std::max(par->block_align, 4096)) : 0;
    }
}

} // namespace

AudioFileStream::Source AudioFileStream::memorySource(const char* bytes, qint64 size, bool tellSize)
{
    auto pos = std::make_shared<qint64>(0);
    Source source;
    source.read = [bytes, size, pos](char* d, int c) {
        const int n = int(std::min<qint64>(c, size - *pos));
        std::memcpy(d, bytes + *pos, size_t(n));
        *pos += n;
        return n;
    };
    source.seek = [size, pos](qint64 p, bool) { return p <= size ? (*pos = p, true) : false; };
    source.size = [size, tellSize] { return tellSize ? size : qint64(-1); };
    return source;
}

std::unique_ptr<AudioFileStream> AudioFileStream::open(quint32 typeHint, Source source, PropertyListener properties,
                                                       PacketsProc packets)
{
    if (!demuxerForHint(typeHint) || !source.read)
        return nullptr;
    return std::unique_ptr<AudioFileStream>(
        new AudioFileStream(typeHint, std::move(source), std::move(properties), std::move(packets)));
}

AudioFileStream::AudioFileStream(quint32 typeHint, Source source, PropertyListener properties, PacketsProc packets)
    : m_typeHint(typeHint)
    , m_source(std::move(source))
    , m_properties(std::move(properties))
    , m_packets(std::move(packets))
{
}

AudioFileStream::~AudioFileStream()
{
    av_packet_free(&m_packet);
    if (m_ctx)
        avformat_close_input(&m_ctx);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

int AudioFileStream::readPacket(void* opaque, uint8_t* buf, int size)
{
    auto* self = static_cast<AudioFileStream*>(opaque);
    if (self->m_readLimit >= 0 && self->m_position >= self->m_readLimit)
        return AVERROR_EOF;
    const int n = self->m_source.read(reinterpret_cast<char*>(buf), std::min(size, kReadPiece));
    if (n < 0)
        return AVERROR_EXIT;
    if (n == 0)
        return AVERROR_EOF;
    self->m_position += n;
    return n;
}

int64_t AudioFileStream::seekStream(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<AudioFileStream*>(opaque);
    const qint64 size = self->m_source.size ? self->m_source.size() : -1;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size >= 0 ? size : AVERROR(ENOSYS);
    case SEEK_SET: break;
    case SEEK_CUR: offset += self->m_position; break;
    case SEEK_END:
        if (size < 0)
            return AVERROR(ENOSYS);
        offset += size;
        break;
    default: return AVERROR(EINVAL);
    }
    if (!self->m_source.seek || !self->m_source.seek(offset, self->m_waitOnSeek))
        return AVERROR(EIO);
    self->m_position = offset;
    return offset;
}

AudioFileStream::Status AudioFileStream::openInput()
{
    auto* buffer = static_cast<quint8*>(av_malloc(kReadPiece));
    m_io = avio_alloc_context(buffer, kReadPiece, 0, this, &AudioFileStream::readPacket, nullptr,
                              &AudioFileStream::seekStream);
    if (!m_io) {
        av_free(buffer);
        return Failed;
    }
    const AVInputFormat* format = nullptr;
    const int probed = av_probe_input_buffer2(m_io, &format, nullptr, nullptr, 0, 0);
    if (probed == AVERROR_EXIT)
        return Aborted;
    // Bytes that read as no audio file fail as the hinted type does, with the parser's own error.
    if (!format || !readsAudioFile(format))
        format = av_find_input_format(demuxerForHint(m_typeHint));
    m_waitOnSeek = waitsForSeeks(format);

    m_ctx = avformat_alloc_context();
    m_ctx->pb = m_io;
    m_ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    const int opened = avformat_open_input(&m_ctx, nullptr, format, nullptr);
    if (opened < 0)
        return opened == AVERROR_EXIT ? Aborted : Failed;
    for (unsigned i = 0; i < m_ctx->nb_streams && m_stream < 0; ++i)
        if (m_ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_stream = int(i);
    if (m_stream < 0)
        return Failed;
    const AVCodecParameters* par = m_ctx->streams[m_stream]->codecpar;
    if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) {
        // Raw frame streams tell their format from the first frames only; the frames read for
        // that are handed out afterwards all the same.
        m_ctx->probesize = 16 * 1024;
        m_ctx->max_analyze_duration = AV_TIME_BASE / 2;
        // Those bounds count the frames found; bytes in which the frame parser finds none it
        // keeps gathering, so the read itself is bounded too, far past what real frames need.
        m_readLimit = m_position + kMaxAnalysisBytes;
        const int found = avformat_find_stream_info(m_ctx, nullptr);
        m_readLimit = -1;
        if (found == AVERROR_EXIT)
            return Aborted;
        if (found < 0 || par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)
            return Failed;
    }
    describeStream();
    return Ok;
}

void AudioFileStream::describeStream()
{
    const AVStream* st = m_ctx->streams[m_stream];
    const AVCodecParameters* par = st->codecpar;
    AVCodecParameters* copy = avcodec_parameters_alloc();
    avcodec_parameters_copy(copy, par);
    m_format.codec = std::shared_ptr<const AVCodecParameters>(copy, [](const AVCodecParameters* p) {
        auto* q = const_cast<AVCodecParameters*>(p);
        avcodec_parameters_free(&q);
    });
    m_format.mSampleRate = par->sample_rate;
    m_format.mFormatID = quint32(par->codec_id);
    m_format.mFramesPerPacket = quint32(std::max(par->frame_size, 0));
    m_format.mChannelsPerFrame = quint32(par->ch_layout.nb_channels);
    m_packetSizeUpperBound = upperBoundFor(par);
    if (par->extradata && par->extradata_size > 0)
        m_magicCookie.assign(par->extradata, par->extradata + par->extradata_size);
    if (m_properties) {
        m_properties(DataFormat);
        m_properties(ReadyToProducePackets);
    }
}

AudioFileStream::Status AudioFileStream::parseNext()
{
    if (m_failed)
        return Failed;
    if (!m_ctx) {
        const Status opened = openInput();
        if (opened != Ok) {
            m_failed = true;
            return opened;
        }
    }
    if (!m_packet && !(m_packet = av_packet_alloc()))
        return Failed;
    AVPacket* pkt = m_packet;
    Status result = Ok;
    // Runs of bytes that do not parse are skipped; a stream of nothing else ends.
    int badRuns = 0;
    for (;;) {
        const int r = av_read_frame(m_ctx, pkt);
        if (r == AVERROR_EOF || (r < 0 && avio_feof(m_io))) {
            result = EndOfData;
            break;
        }
        if (r == AVERROR_EXIT) {
            result = Aborted;
            break;
        }
        if (r < 0) {
            if (++badRuns > 64) {
                result = EndOfData;
                break;
            }
            continue;
        }
        if (pkt->stream_index != m_stream || pkt->size <= 0) {
            av_packet_unref(pkt);
            continue;
        }
        if (!m_sawPacket) {
            m_sawPacket = true;
            if (pkt->pos >= 0) {
                m_dataOffset = pkt->pos;
                if (m_properties)
                    m_properties(DataOffset);
            }
        }
        AudioStreamPacketDescription desc;
        desc.mDataByteSize = quint32(pkt->size);
        const AVStream* st = m_ctx->streams[m_stream];
        if (pkt->duration > 0 && st->codecpar->sample_rate > 0)
            desc.mVariableFramesInPacket =
                quint32(av_rescale_q(pkt->duration, st->time_base, AVRational{1, st->codecpar->sample_rate}));
        size_t sideSize = 0;
        if (const quint8* skip = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
            skip && sideSize >= 8) {
            desc.mSkipStartFrames = AV_RL32(skip);
            desc.mSkipEndFrames = AV_RL32(skip + 4);
        }
        if (m_packets)
            m_packets(reinterpret_cast<const char*>(pkt->data), quint32(pkt->size), 1, &desc);
        av_packet_unref(pkt);
        break;
    }
    return result;
}

bool AudioFileStream::seekToTime(double t)
{
    if (!m_ctx || m_stream < 0)
        return false;
    const AVStream* st = m_ctx->streams[m_stream];
    const qint64 ts = qint64(t / av_q2d(st->time_base));
    if (av_seek_frame(m_ctx, m_stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    m_io->eof_reached = 0;
    return true;
}
