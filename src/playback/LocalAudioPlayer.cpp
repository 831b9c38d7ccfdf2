#include "playback/LocalAudioPlayer.h"

#include "platform/AudioSink.h"
#include "platform/KeptFile.h"
#include "playback/PlaybackLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int kIoBufferBytes = 32768;

// Samples at full volume pass untouched.
void scaleToVolume(qint16* samples, qint64 count, float gain)
{
    if (gain >= 1.0f)
        return;
    std::transform(samples, samples + count, samples, [gain](qint16 s) { return qint16(std::lround(s * gain)); });
}
} // namespace

// The demuxer, decoder and resampler of one song. Its bytes are read through a custom I/O
// context: from memory, or from a kept file opened as a regular file, piece by piece as the
// demuxer asks, so that a song of any size costs only the demuxer's buffer.
struct LocalAudioPlayer::Decoder {
    QByteArray data;
    qint64 pos = 0;
    QFile file; // when open, the song's bytes come from it instead of data
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    int stream = -1;
    int rate = 0;
    int channels = 0;

    ~Decoder()
    {
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    qint64 size() const { return file.isOpen() ? file.size() : data.size(); }

    static int readData(void* opaque, uint8_t* buf, int size)
    {
        auto* d = static_cast<Decoder*>(opaque);
        if (d->file.isOpen()) {
            const qint64 n = d->file.read(reinterpret_cast<char*>(buf), size);
            if (n < 0)
                qCWarning(lcPlayback, "song file %s not read: %s", qPrintable(d->file.fileName()),
                          qPrintable(d->file.errorString()));
            return n > 0 ? int(n) : n == 0 ? AVERROR_EOF : AVERROR(EIO);
        }
        const qint64 n = qMin<qint64>(size, d->data.size() - d->pos);
        if (n <= 0)
            return AVERROR_EOF;
        memcpy(buf, d->data.constData() + d->pos, size_t(n));
        d->pos += n;
        return int(n);
    }

    static int64_t seekData(void* opaque, int64_t offset, int whence)
    {
        auto* d = static_cast<Decoder*>(opaque);
        if (whence == AVSEEK_SIZE)
            return d->size();
        const qint64 at = d->file.isOpen() ? d->file.pos() : d->pos;
        const qint64 base = whence == SEEK_CUR ? at : whence == SEEK_END ? d->size() : 0;
        if (base + offset < 0 || base + offset > d->size())
            return -1;
        if (d->file.isOpen())
            return d->file.seek(base + offset) ? base + offset : -1;
        d->pos = base + offset;
        return d->pos;
    }

    bool open()
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, this, &readData, nullptr, &seekData) : nullptr;
        if (!io)
            av_free(buffer);
        format = avformat_alloc_context();
        if (!io || !format)
            return false;
        format->pb = io;
        return avformat_open_input(&format, nullptr, nullptr, nullptr) == 0 && openStream();
    }

    bool openStream()
    {
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* found = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &found, 0);
        if (stream < 0 || !found)
            return false;
        codec = avcodec_alloc_context3(found);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0
            || avcodec_open2(codec, found, nullptr) < 0)
            return false;
        rate = codec->sample_rate;
        channels = qBound(1, codec->ch_layout.nb_channels, 2);
        AVChannelLayout out;
        av_channel_layout_default(&out, channels);
        if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout, codec->sample_fmt, rate, 0,
                                nullptr)
            < 0)
            return false;
        return swr_init(swr) >= 0 && rate > 0;
    }

    double duration() const
    {
        if (format->duration > 0)
            return double(format->duration) / AV_TIME_BASE;
        const AVStream* s = format->streams[stream];
        return s->duration > 0 ? s->duration * av_q2d(s->time_base) : 0;
    }
};

std::unique_ptr<LocalAudioPlayer> LocalAudioPlayer::fromFile(const QString& path)
{
    auto d = std::make_unique<Decoder>();
    // Opened as every kept file is: what is no regular file (a FIFO, a device) is never opened
    // nor read, and the name is never taken for a protocol of the demuxer's.
    if (platform::KeptFile::openRegular(path, d->file) != platform::KeptFile::Found::File || !d->open())
        return nullptr;
    return std::unique_ptr<LocalAudioPlayer>(new LocalAudioPlayer(std::move(d)));
}

std::unique_ptr<LocalAudioPlayer> LocalAudioPlayer::fromData(const QByteArray& data)
{
    auto d = std::make_unique<Decoder>();
    d->data = data;
    if (data.isEmpty() || !d->open())
        return nullptr;
    return std::unique_ptr<LocalAudioPlayer>(new LocalAudioPlayer(std::move(d)));
}

LocalAudioPlayer::LocalAudioPlayer(std::unique_ptr<Decoder> decoder)
    : m_decoder(std::move(decoder))
{
    m_duration = m_decoder->duration();
}

LocalAudioPlayer::~LocalAudioPlayer()
{
    stop();
    if (!m_thread.joinable())
        return;
    // The last holder may let go from the end-of-song call, whose thread touches nothing after it.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void LocalAudioPlayer::setOnFinished(std::function<void()> fn)
{
    std::lock_guard lock(m_mutex);
    m_onFinished = std::move(fn);
}

bool LocalAudioPlayer::play()
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return false;
    // A song that played to its end has no thread left to play it: a play after the end (the
    // start's own, when a seek took the song to its end first) would say it plays for ever. Its
    // end was announced, and that starts the next song; saying it failed would start another.
    if (m_ended)
        return true;
    m_playing = true;
    if (!m_started) {
        m_started = true;
        m_thread = std::thread([this] { run(); });
    }
    if (m_sink)
        m_sink->resume();
    m_wake.notify_all();
    return true;
}

void LocalAudioPlayer::pause()
{
    std::lock_guard lock(m_mutex);
    m_playing = false;
    if (m_sink)
        m_sink->pause();
}

void LocalAudioPlayer::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_playing = false;
    if (m_sink)
        m_sink->reset(); // a write blocked on a full sink returns
    m_wake.notify_all();
}

// What has been heard, not what has been decoded: a sink holds up to a second of sound, and a
// position taken from the frames written ran that far ahead of the sound (and of the lyric).
double LocalAudioPlayer::currentTime() const
{
    if (m_decoder->rate <= 0)
        return 0;
    const double written = double(m_framesPlayed) / m_decoder->rate;
    std::lock_guard lock(m_mutex);
    if (!m_sink)
        return written; // not begun (or moved before it began), or over: all of it was heard
    const double heard = m_clockBase + double(m_sink->framesPlayed() - m_clockSinkFrames) / m_decoder->rate;
    return std::min(written, heard);
}

void LocalAudioPlayer::setVolume(float volume) { m_volume = std::clamp(volume, 0.0f, 1.0f); }

bool LocalAudioPlayer::canSeek() const
{
    std::lock_guard lock(m_mutex);
    return !m_stopped && !m_ended;
}

bool LocalAudioPlayer::seek(double seconds)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped || m_ended)
        return false;
    const double to = std::max(0.0, m_duration > 0 ? std::min(seconds, m_duration) : seconds);
    ++m_seekGeneration;
    m_seekTarget = to;
    m_framesPlayed = qint64(to * m_decoder->rate);
    m_clockBase = to;
    if (m_sink) {
        m_sink->reset(); // the sound of the old place is not heard
        m_clockSinkFrames = m_sink->framesPlayed();
    }
    m_wake.notify_all();
    return true;
}

void LocalAudioPlayer::applySeek()
{
    double target;
    {
        std::lock_guard lock(m_mutex);
        if (m_seekApplied == m_seekGeneration)
            return;
        m_seekApplied = m_seekGeneration;
        target = m_seekTarget;
    }
    Decoder& d = *m_decoder;
    const AVRational base = d.format->streams[d.stream]->time_base;
    const int64_t ts = av_rescale_q(int64_t(target * AV_TIME_BASE), AV_TIME_BASE_Q, base);
    if (av_seek_frame(d.format, d.stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
        qCWarning(lcPlayback, "local song: seek to %.2f s failed", target);
    avcodec_flush_buffers(d.codec);
    m_skipUntil = target;
}

void LocalAudioPlayer::run()
{
    Decoder& d = *m_decoder;
    std::unique_ptr<platform::AudioSink> made = platform::AudioSink::create();
    if (!made || !made->open(d.rate, d.channels)) {
        m_playing = false;
        return;
    }
    platform::AudioSink* sink = made.get();
    {
        std::lock_guard lock(m_mutex);
        m_sink = std::move(made);
        m_clockBase = double(m_framesPlayed) / d.rate; // 0, or where a seek before the start put it
        m_clockSinkFrames = m_sink->framesPlayed();
        if (!m_playing)
            m_sink->pause(); // paused before the sound began
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<qint16> pcm;
    bool ended = false;
    const AVRational base = d.format->streams[d.stream]->time_base;
    // Waits while paused; false once stopped.
    auto mayGoOn = [this] {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_playing || m_stopped; });
        return !m_stopped.load();
    };
    // After a seek the demuxer stands at the packet before the place asked for; what ends
    // before it is not played.
    auto beforeSkip = [&] {
        if (m_skipUntil < 0 || frame->best_effort_timestamp == AV_NOPTS_VALUE)
            return false;
        const double end = double(frame->best_effort_timestamp) * av_q2d(base) + double(frame->nb_samples) / d.rate;
        if (end > m_skipUntil) {
            m_skipUntil = -1;
            return false;
        }
        return true;
    };
    auto drain = [&] {
        while (avcodec_receive_frame(d.codec, frame) == 0) {
            if (beforeSkip())
                continue;
            const int room = swr_get_out_samples(d.swr, frame->nb_samples);
            pcm.resize(size_t(room) * d.channels);
            auto* out = reinterpret_cast<uint8_t*>(pcm.data());
            const int n =
                swr_convert(d.swr, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (n <= 0 || !mayGoOn())
                continue;
            quint64 generation;
            {
                std::lock_guard lock(m_mutex);
                generation = m_seekGeneration;
                if (generation != m_seekApplied)
                    return; // decoded at the old place
            }
            scaleToVolume(pcm.data(), qint64(n) * d.channels, m_volume);
            sink->write(pcm.data(), n);
            std::lock_guard lock(m_mutex);
            if (generation == m_seekGeneration)
                m_framesPlayed += n;
        }
    };
    while (mayGoOn()) {
        applySeek();
        if (av_read_frame(d.format, packet) < 0) {
            avcodec_send_packet(d.codec, nullptr);
            drain();
            // The song is over once its last sound was heard: the sink goes with the thread, and
            // would drop what it still held (stop and seek reset it, which ends the wait).
            sink->drain();
            std::lock_guard lock(m_mutex);
            if (m_seekGeneration != m_seekApplied)
                continue; // a seek came while the end played: the song goes on from there
            ended = !m_stopped;
            m_ended = ended;
            break;
        }
        if (packet->stream_index == d.stream && avcodec_send_packet(d.codec, packet) == 0)
            drain();
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    {
        std::lock_guard lock(m_mutex);
        made = std::move(m_sink);
    }
    made.reset();
    m_playing = false;
    if (!ended)
        return;
    std::function<void()> finished;
    {
        std::lock_guard lock(m_mutex);
        finished = m_onFinished;
    }
    if (finished)
        finished();
}
