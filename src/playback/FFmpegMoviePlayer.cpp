#include "playback/FFmpegMoviePlayer.h"

#include "platform/AudioSink.h"
#include "platform/MainThread.h"
#include "playback/PlaybackLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kQueuedPictures = 8;
using SteadyClock = std::chrono::steady_clock;
// An input that brings fewer bytes than this in kStarvedAfter of waiting for them has starved:
// an origin that drips its answer, or cuts every answer after a few bytes, would otherwise hold
// the video at one picture under its spinner without end, each read giving just enough to go on.
constexpr int64_t kStarvedBelowBytes = 64 * 1024;
constexpr auto kStarvedAfter = std::chrono::seconds(30);
// FFmpeg asks every tenth of a second while it waits; a longer silence means it did not wait
// (a pause, a full picture queue), which does not count.
constexpr auto kWaitGap = std::chrono::seconds(1);

// The options every opening of a video's address takes: a read that waits 15 s at most, and the
// MP4 demuxer alone, as the service's videos are MP4. An answer that is no video is then refused
// after the probe's first bytes, where a text demuxer it might pass for (a lyric, a subtitle)
// would read the whole answer into memory first.
AVDictionary* videoOpenOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout", "15000000", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    return options;
}

// Watches an input's waits for bytes (through the interrupt callback FFmpeg calls every tenth of
// a second while it waits) and says when it has starved. Used by the thread that reads the input.
class StarvationWatch {
public:
    explicit StarvationWatch(const AVFormatContext*& input)
        : m_input(input)
    {
    }
    bool starving(const QString& address)
    {
        if (m_starved)
            return true;
        const auto now = SteadyClock::now();
        const int64_t bytes = m_input && m_input->pb ? m_input->pb->bytes_read : 0;
        if (now - m_lastWait > kWaitGap || bytes - m_windowBytes >= kStarvedBelowBytes) {
            m_windowStart = now;
            m_windowBytes = bytes;
        }
        m_lastWait = now;
        if (now - m_windowStart < kStarvedAfter)
            return false;
        qCWarning(lcPlayback) << "the video" << address << "brought" << (bytes - m_windowBytes) << "bytes in"
                              << std::chrono::duration_cast<std::chrono::seconds>(kStarvedAfter).count()
                              << "s of waiting; its reading ends there";
        m_starved = true;
        return true;
    }
    // A new read (a seek) starts afresh.
    void reset()
    {
        m_starved = false;
        m_lastWait = {};
    }

private:
    const AVFormatContext*& m_input;
    SteadyClock::time_point m_lastWait;
    SteadyClock::time_point m_windowStart;
    int64_t m_windowBytes = 0;
    bool m_starved = false;
};

struct Picture {
    double pts = 0;
    QImage image;
};

// BT.601 limited range (full range for the JPEG variant) to RGB32.
QImage toImage(const AVFrame* f)
{
    const bool full = f->format == AV_PIX_FMT_YUVJ420P;
    if (f->format != AV_PIX_FMT_YUV420P && !full)
        return {};
    QImage image(f->width, f->height, QImage::Format_RGB32);
    for (int y = 0; y < f->height; ++y) {
        const uint8_t* py = f->data[0] + y * f->linesize[0];
        const uint8_t* pu = f->data[1] + (y / 2) * f->linesize[1];
        const uint8_t* pv = f->data[2] + (y / 2) * f->linesize[2];
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < f->width; ++x) {
            const int c = full ? py[x] : (py[x] - 16) * 298 / 256;
            const int d = pu[x / 2] - 128;
            const int e = pv[x / 2] - 128;
            const int r = c + (full ? 359 * e : 409 * e) / 256;
            const int g = c - (full ? 88 * d + 183 * e : 100 * d + 208 * e) / 256;
            const int b = c + (full ? 454 * d : 516 * d) / 256;
            out[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

struct Codec {
    AVCodecContext* ctx = nullptr;
    int stream = -1;
    ~Codec() { avcodec_free_context(&ctx); }
    bool open(AVFormatContext* format, AVMediaType type)
    {
        const AVCodec* found = nullptr;
        stream = av_find_best_stream(format, type, -1, -1, &found, 0);
        if (stream < 0 || !found)
            return false;
        ctx = avcodec_alloc_context3(found);
        if (!ctx || avcodec_parameters_to_context(ctx, format->streams[stream]->codecpar) < 0
            || avcodec_open2(ctx, found, nullptr) < 0) {
            avcodec_free_context(&ctx);
            stream = -1;
            return false;
        }
        return true;
    }
};

} // namespace

struct FFmpegMoviePlayer::Shared {
    mutable std::mutex lock;
    std::condition_variable changed;
    MoviePlayer::Listener listener;
    QString address;
    std::atomic<bool> stopping{false};
    std::atomic<bool> finishedTold{false};
    std::atomic<double> duration{0};
    // The access log of the open input: -1 bytes until it is open.
    std::atomic<qint64> bytesRead{-1};
    std::atomic<double> readUpTo{0};
    State state = State::Stopped;
    std::deque<Picture> pictures;
    bool endOfInput = false;
    double lastPts = 0;
    double seekTo = -1;
    // The clock: the sound's frames heard since clockFrames (or the wall time since wallStart
    // while playing, without sound or once it has all played) on top of clockBase.
    std::unique_ptr<platform::AudioSink> sink;
    std::atomic<qint64> framesWritten{0}; // by the decode thread, on the sink's count
    bool soundOver = false;
    int sampleRate = 0;
    double clockBase = 0;
    qint64 clockFrames = 0;
    bool wallRunning = false;
    // Once the video has ended its clock stands where the pictures ended, whatever the state: a
    // position read late (a busy main thread) would otherwise run on past the end of what played.
    bool ended = false;
    SteadyClock::time_point wallStart;
    std::thread decoder;
    std::thread shower;

    double clockLocked() const
    {
        if (ended)
            return clockBase;
        if (sink && sampleRate > 0 && !soundOver)
            return clockBase + double(sink->framesPlayed() - clockFrames) / sampleRate;
        if (wallRunning)
            return clockBase + std::chrono::duration<double>(SteadyClock::now() - wallStart).count();
        return clockBase;
    }
    void rebase(double at)
    {
        clockBase = at;
        clockFrames = sink ? sink->framesPlayed() : 0;
        wallStart = SteadyClock::now();
    }
    void tell(std::function<void(const MoviePlayer::Listener&)> call, const std::shared_ptr<Shared>& self)
    {
        std::weak_ptr<Shared> weak = self;
        platform::performOnMain([weak, call] {
            if (auto s = weak.lock(); s && !s->stopping)
                call(s->listener);
        });
    }
    void finish(FinishReason reason, const std::shared_ptr<Shared>& self)
    {
        if (finishedTold.exchange(true))
            return;
        tell([reason](const MoviePlayer::Listener& l) {
            if (l.finished)
                l.finished(reason);
        }, self);
    }

    // The demuxer's input while the decoding thread opens and reads it, and how its waits go.
    const AVFormatContext* input = nullptr;
    StarvationWatch watch{input};

    static int interrupted(void* opaque)
    {
        auto* s = static_cast<Shared*>(opaque);
        return s->stopping || s->watch.starving(s->address) ? 1 : 0;
    }
    void decode(const std::shared_ptr<Shared>& self);
    void show(const std::shared_ptr<Shared>& self);
    bool writeSound(SwrContext* swr, const AVFrame* frame, int channels);
    void noteRead(const AVFormatContext* format, const AVPacket* packet);
};

void FFmpegMoviePlayer::Shared::noteRead(const AVFormatContext* format, const AVPacket* packet)
{
    if (format->pb)
        bytesRead = format->pb->bytes_read;
    if (!packet || packet->pts == AV_NOPTS_VALUE || packet->stream_index < 0
        || unsigned(packet->stream_index) >= format->nb_streams)
        return;
    const double end = double(packet->pts + qMax<int64_t>(packet->duration, 0))
        * av_q2d(format->streams[packet->stream_index]->time_base);
    if (end > readUpTo)
        readUpTo = end;
}

bool FFmpegMoviePlayer::Shared::writeSound(SwrContext* swr, const AVFrame* frame, int channels)
{
    const int room = swr_get_out_samples(swr, frame->nb_samples);
    std::vector<qint16> out(size_t(qMax(room, 0) * channels));
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const int n = swr_convert(swr, &dst, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (n <= 0)
        return true;
    sink->write(out.data(), n);
    framesWritten += n;
    return !stopping;
}

void FFmpegMoviePlayer::Shared::decode(const std::shared_ptr<Shared>& self)
{
    AVFormatContext* format = avformat_alloc_context();
    format->interrupt_callback = {&Shared::interrupted, this};
    input = format;
    AVDictionary* options = videoOpenOptions();
    // An answer that ends short of its announced length is asked again from the byte it stopped
    // at, at once and once more a second later: the caching proxy ends its answer when the cache
    // cannot take the video's bytes (a full disk) and sends the next request to the origin, so the
    // video plays on from there instead of stopping part of the way.
    av_dict_set(&options, "reconnect", "1", 0);
    av_dict_set(&options, "reconnect_delay_max", "2", 0);
    const QByteArray url = address.toUtf8();
    const int opened = avformat_open_input(&format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(format, nullptr) < 0) {
        if (opened >= 0)
            avformat_close_input(&format);
        else
            avformat_free_context(format);
        if (!stopping)
            qCWarning(lcPlayback) << "movie player cannot open" << address << "error" << opened;
        finish(FinishReason::PlaybackError, self);
        return;
    }
    Codec video, audio;
    video.open(format, AVMEDIA_TYPE_VIDEO);
    SwrContext* swr = nullptr;
    int channels = 0;
    if (audio.open(format, AVMEDIA_TYPE_AUDIO)) {
        channels = qBound(1, audio.ctx->ch_layout.nb_channels, 2);
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        std::unique_ptr<platform::AudioSink> made = platform::AudioSink::create();
        if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, audio.ctx->sample_rate, &audio.ctx->ch_layout,
                                audio.ctx->sample_fmt, audio.ctx->sample_rate, 0, nullptr) >= 0
            && swr_init(swr) >= 0 && made && made->open(audio.ctx->sample_rate, channels)) {
            std::lock_guard hold(lock);
            sink = std::move(made);
            sampleRate = audio.ctx->sample_rate;
            rebase(0);
            if (state == State::Paused)
                sink->pause();
        } else {
            qCWarning(lcPlayback) << "movie player plays" << address << "without sound";
            swr_free(&swr);
        }
    }
    if (video.stream < 0 && !sink) {
        qCWarning(lcPlayback) << "movie player finds nothing to play in" << address;
        swr_free(&swr);
        avformat_close_input(&format);
        finish(FinishReason::PlaybackError, self);
        return;
    }
    if (format->duration > 0)
        duration = double(format->duration) / AV_TIME_BASE;
    noteRead(format, nullptr);
    {
        std::lock_guard hold(lock);
        wallRunning = state == State::Playing;
        rebase(0);
    }
    tell([](const MoviePlayer::Listener& l) {
        if (l.readyToPlay)
            l.readyToPlay();
    }, self);

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double skipBefore = 0;
    bool reading = true;
    auto drain = [&](Codec& c) {
        const AVRational tb = format->streams[c.stream]->time_base;
        while (!stopping && avcodec_receive_frame(c.ctx, frame) >= 0) {
            const int64_t ts = frame->best_effort_timestamp;
            const double pts = ts == AV_NOPTS_VALUE ? 0 : ts * av_q2d(tb);
            if (pts + 0.001 < skipBefore) {
                av_frame_unref(frame);
                continue;
            }
            if (&c == &audio) {
                writeSound(swr, frame, channels);
            } else {
                Picture p{pts, toImage(frame)};
                std::unique_lock hold(lock);
                changed.wait(hold, [&] { return stopping || seekTo >= 0 || pictures.size() < kQueuedPictures; });
                if (!stopping && seekTo < 0 && !p.image.isNull()) {
                    pictures.push_back(std::move(p));
                    lastPts = qMax(lastPts, pts);
                    changed.notify_all();
                }
            }
            av_frame_unref(frame);
        }
    };
    while (!stopping) {
        double target = -1;
        {
            std::lock_guard hold(lock);
            std::swap(target, seekTo);
        }
        if (target >= 0) {
            // A seek asks anew: an input that starved at one place may serve another.
            watch.reset();
            av_seek_frame(format, -1, int64_t(target * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
            for (Codec* c : {&video, &audio})
                if (c->ctx)
                    avcodec_flush_buffers(c->ctx);
            std::lock_guard hold(lock);
            if (sink) {
                sink->reset();
                framesWritten = sink->framesPlayed();
            }
            soundOver = false;
            ended = false;
            pictures.clear();
            endOfInput = false;
            reading = true;
            lastPts = target;
            skipBefore = target;
            rebase(target);
            changed.notify_all();
        }
        if (!reading) {
            std::unique_lock hold(lock);
            changed.wait(hold, [&] { return stopping || seekTo >= 0; });
            continue;
        }
        const bool read = av_read_frame(format, packet) >= 0;
        noteRead(format, read ? packet : nullptr);
        if (!read) {
            for (Codec* c : {&video, &audio}) {
                if (c->ctx) {
                    avcodec_send_packet(c->ctx, nullptr);
                    drain(*c);
                }
            }
            reading = false;
            std::lock_guard hold(lock);
            endOfInput = true;
            changed.notify_all();
            continue;
        }
        Codec* c = packet->stream_index == video.stream ? &video : packet->stream_index == audio.stream && sink ? &audio : nullptr;
        if (c && avcodec_send_packet(c->ctx, packet) >= 0)
            drain(*c);
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avformat_close_input(&format);
}

void FFmpegMoviePlayer::Shared::show(const std::shared_ptr<Shared>& self)
{
    std::unique_lock hold(lock);
    while (!stopping) {
        if (!pictures.empty() && state == State::Playing && clockLocked() + 0.005 >= pictures.front().pts) {
            QImage image = std::move(pictures.front().image);
            pictures.pop_front();
            changed.notify_all();
            hold.unlock();
            tell([image](const MoviePlayer::Listener& l) {
                if (l.frameShown)
                    l.frameShown(image);
            }, self);
            hold.lock();
            continue;
        }
        if (endOfInput && sink && !soundOver && sink->framesPlayed() >= framesWritten) {
            // Every sound that came has been heard, and pictures may lie beyond it (an input cut
            // short ends with its sound's last piece undecodable): they go on by the wall clock
            // from where the sound stopped, which would otherwise stand there without end.
            const double at = clockLocked();
            soundOver = true;
            rebase(at);
            wallRunning = state == State::Playing;
        }
        if (endOfInput && pictures.empty() && clockLocked() + 0.05 >= lastPts) {
            rebase(clockLocked());
            ended = true;
            hold.unlock();
            finish(FinishReason::Ended, self);
            return;
        }
        changed.wait_for(hold, std::chrono::milliseconds(5));
    }
}

FFmpegMoviePlayer::FFmpegMoviePlayer()
    : m_shared(std::make_shared<Shared>())
{
}

FFmpegMoviePlayer::~FFmpegMoviePlayer() { join(); }

void FFmpegMoviePlayer::setListener(Listener listener) { m_shared->listener = std::move(listener); }

void FFmpegMoviePlayer::play(const QString& address)
{
    join();
    Listener listener = std::move(m_shared->listener);
    m_shared = std::make_shared<Shared>();
    m_shared->listener = std::move(listener);
    m_shared->address = address;
    m_shared->state = State::Playing;
    auto s = m_shared;
    s->decoder = std::thread([s] { s->decode(s); });
    s->shower = std::thread([s] { s->show(s); });
}

void FFmpegMoviePlayer::play()
{
    {
        std::lock_guard hold(m_shared->lock);
        if (m_shared->state != State::Paused)
            return;
        m_shared->state = State::Playing;
        m_shared->rebase(m_shared->clockLocked());
        m_shared->wallRunning = true;
        if (m_shared->sink)
            m_shared->sink->resume();
        m_shared->changed.notify_all();
    }
    if (m_shared->listener.stateChanged)
        m_shared->listener.stateChanged(State::Playing);
}

void FFmpegMoviePlayer::pause()
{
    {
        std::lock_guard hold(m_shared->lock);
        if (m_shared->state != State::Playing)
            return;
        m_shared->rebase(m_shared->clockLocked());
        m_shared->wallRunning = false;
        m_shared->state = State::Paused;
        if (m_shared->sink)
            m_shared->sink->pause();
    }
    if (m_shared->listener.stateChanged)
        m_shared->listener.stateChanged(State::Paused);
}

void FFmpegMoviePlayer::stop()
{
    const bool wasRunning = m_shared->decoder.joinable();
    join();
    if (wasRunning && !m_shared->finishedTold.exchange(true) && m_shared->listener.finished)
        m_shared->listener.finished(FinishReason::UserExited);
}

void FFmpegMoviePlayer::join()
{
    Shared& s = *m_shared;
    {
        std::lock_guard hold(s.lock);
        s.stopping = true;
        s.state = State::Stopped;
        if (s.sink)
            s.sink->reset();
        s.changed.notify_all();
    }
    if (s.decoder.joinable())
        s.decoder.join();
    if (s.shower.joinable())
        s.shower.join();
    std::lock_guard hold(s.lock);
    s.sink.reset();
    s.pictures.clear();
}

MoviePlayer::State FFmpegMoviePlayer::state() const
{
    std::lock_guard hold(m_shared->lock);
    return m_shared->state;
}

double FFmpegMoviePlayer::currentPlaybackTime() const
{
    std::lock_guard hold(m_shared->lock);
    return m_shared->seekTo >= 0 ? m_shared->seekTo : m_shared->clockLocked();
}

void FFmpegMoviePlayer::setCurrentPlaybackTime(double seconds)
{
    std::lock_guard hold(m_shared->lock);
    m_shared->seekTo = qMax(0.0, seconds);
    // A write blocked on a full (or paused) output returns so that the seek is taken at once.
    if (m_shared->sink)
        m_shared->sink->reset();
    m_shared->changed.notify_all();
}

double FFmpegMoviePlayer::duration() const { return m_shared->duration; }

std::vector<MoviePlayer::AccessLogEvent> FFmpegMoviePlayer::accessLog() const
{
    const qint64 bytes = m_shared->bytesRead;
    if (bytes < 0)
        return {};
    return {AccessLogEvent{bytes, m_shared->readUpTo}};
}

namespace {
MoviePlayer::Factory& factorySlot()
{
    static MoviePlayer::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<MoviePlayer> MoviePlayer::create()
{
    if (factorySlot())
        return factorySlot()();
    return std::make_unique<FFmpegMoviePlayer>();
}

void MoviePlayer::setFactory(Factory factory) { factorySlot() = std::move(factory); }

double MoviePlayer::probeDuration(const QString& address, std::stop_token stop)
{
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return -1;
    // FFmpeg asks between its waits on the network (a tenth of a second each), so a stop ends an
    // address that stalls at once rather than at the read time-out, and an address that drips
    // its answer ends once it starved.
    struct Probe {
        std::stop_token& stop;
        const QString& address;
        const AVFormatContext* input;
        StarvationWatch watch{input};
    } probe{stop, address, format};
    const auto stopped = [](void* opaque) {
        auto* p = static_cast<Probe*>(opaque);
        return p->stop.stop_requested() || p->watch.starving(p->address) ? 1 : 0;
    };
    format->interrupt_callback = {stopped, &probe};
    AVDictionary* options = videoOpenOptions();
    const QByteArray url = address.toUtf8();
    const int opened = avformat_open_input(&format, url.constData(), nullptr, &options); // frees format on failure
    av_dict_free(&options);
    if (opened < 0) {
        if (stop.stop_requested())
            qCInfo(lcPlayback) << "the length of" << address << "was not read: stopped";
        else
            qCWarning(lcPlayback) << "cannot read the length of" << address << "error" << opened;
        return -1;
    }
    double seconds = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->duration > 0 && !stop.stop_requested())
        seconds = double(format->duration) / AV_TIME_BASE;
    avformat_close_input(&format);
    return seconds;
}
