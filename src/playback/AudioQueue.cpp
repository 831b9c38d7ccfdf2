#include "playback/AudioQueue.h"

#include "platform/AudioSink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <utility>

int AudioQueue::newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                          std::unique_ptr<AudioQueue>* queue, std::unique_ptr<platform::AudioSink> sink)
{
    if (!queue || !sink || !decodes(format))
        return ErrInvalidFormat;
    queue->reset(new AudioQueue(format, std::move(callback), std::move(sink)));
    return NoErr;
}

bool AudioQueue::decodes(const AudioStreamBasicDescription& format)
{
    return format.mSampleRate > 0 && avcodec_find_decoder(AVCodecID(format.mFormatID));
}

AudioQueue::AudioQueue(const AudioStreamBasicDescription& format, OutputCallback callback,
                       std::unique_ptr<platform::AudioSink> sink)
    : m_format(format)
    , m_callback(std::move(callback))
    , m_sink(std::move(sink))
{
    m_thread = std::thread([this] {
        run();
        m_threadLeft.set_value();
    });
}

AudioQueue::~AudioQueue()
{
    bool wasRunning;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_quit = true;
        ++m_generation;
        wasRunning = m_running || m_reportStop;
        m_running = false;
        m_wake.notify_all();
    }
    // A reset makes a write the sink holds return at once. The queue's thread may be just about to
    // begin one, though, its sound taken before the quit; a paused sink would hold that write for
    // a resume that never comes. So the resets go on until the thread has left.
    const std::future<void> left = m_threadLeft.get_future();
    do
        m_sink->reset();
    while (left.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    m_thread.join();
    if (wasRunning && m_listener)
        m_listener(this);
    swr_free(&m_resampler);
    avcodec_free_context(&m_decoder);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

int AudioQueue::addIsRunningListener(RunningListener listener)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_listener = std::move(listener);
    return NoErr;
}

int AudioQueue::setMagicCookie(std::vector<quint8> cookie)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_cookie = std::move(cookie);
    return NoErr;
}

int AudioQueue::allocateBuffer(quint32 capacity, Buffer** buffer)
{
    if (!buffer || capacity == 0)
        return ErrInvalidBuffer;
    auto b = std::make_unique<Buffer>();
    b->audioData.reset(new char[capacity]);
    b->audioDataBytesCapacity = capacity;
    *buffer = b.get();
    std::lock_guard<std::mutex> l(m_mutex);
    m_buffers.push_back(std::move(b));
    return NoErr;
}

int AudioQueue::enqueueBuffer(Buffer* buffer, quint32 numPacketDescs, const AudioStreamPacketDescription* descs)
{
    std::lock_guard<std::mutex> l(m_mutex);
    const bool ours =
        std::any_of(m_buffers.begin(), m_buffers.end(), [buffer](const auto& b) { return b.get() == buffer; });
    if (!ours || buffer->audioDataByteSize > buffer->audioDataBytesCapacity)
        return ErrInvalidBuffer;
    Pending p{buffer, {}};
    if (numPacketDescs > 0 && descs)
        p.descs.assign(descs, descs + numPacketDescs);
    else if (buffer->audioDataByteSize > 0)
        p.descs.push_back({0, 0, buffer->audioDataByteSize, 0, 0}); // one run of raw bytes
    m_pending.push_back(std::move(p));
    // A buffer holds many packets: the queue's thread is woken once for each.
    m_wake.notify_one();
    return NoErr;
}

int AudioQueue::start()
{
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_quit)
        return ErrDisposed;
    if (m_paused) {
        m_paused = false;
        m_sink->resume();
    }
    m_started = true;
    if (!m_running) {
        m_running = true;
        m_announceRunning = true;
        m_firstBufferOfRun = true;
        m_timeBase = m_sink->framesPlayed();
    }
    m_wake.notify_all();
    return NoErr;
}

int AudioQueue::pause()
{
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_quit)
        return ErrDisposed;
    if (!m_paused) {
        m_paused = true;
        m_sink->pause();
    }
    return NoErr;
}

int AudioQueue::stop(bool immediate)
{
    std::deque<Pending> dropped;
    quint64 stopped = 0;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_quit)
            return ErrDisposed;
        if (immediate) {
            dropped.swap(m_pending);
            ++m_generation;
            if (m_paused) {
                m_paused = false;
                m_sink->resume();
            }
            // Stopped now, not when the queue's thread comes round: a buffer enqueued before
            // then would otherwise play on in the old run, and the run would end under the
            // next start() without that start being reported.
            m_reportStop = m_reportStop || m_running;
            if (m_running)
                m_timeAtLastStop = m_sink->framesPlayed() - m_timeBase;
            stopped = m_generation;
            m_stoppedAtOnce = true;
            m_stopping = false;
            m_started = false;
            m_running = false;
            m_announceRunning = false;
        } else {
            m_stopping = true;
        }
        m_wake.notify_all();
    }
    if (immediate) {
        m_sink->reset();
        endWritesBefore(stopped);
    }
    for (const Pending& p : dropped)
        if (m_callback)
            m_callback(this, p.buffer);
    return NoErr;
}

int AudioQueue::flush() { return NoErr; }

int AudioQueue::currentTime(double* sampleTime)
{
    std::lock_guard<std::mutex> l(m_mutex);
    if (!m_running)
        return ErrStopped;
    if (sampleTime)
        *sampleTime = double(m_sink->framesPlayed() - m_timeBase);
    return NoErr;
}

double AudioQueue::timeAtLastStop() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return double(m_timeAtLastStop);
}

bool AudioQueue::isRunning() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_running;
}

void AudioQueue::run()
{
    std::unique_lock<std::mutex> l(m_mutex);
    // A stop after the waiting buffers is complete once they have played; a paused queue holds it
    // (its last sound may still wait in the paused sink) until it is started again.
    const auto stopDue = [this] { return m_stopping && ((m_pending.empty() && !m_paused) || !m_started); };
    const auto urgent = [&] { return m_quit || m_stoppedAtOnce || m_announceRunning || stopDue(); };
    const auto canPlay = [this] { return m_started && !m_paused && !m_pending.empty(); };
    bool soundHeard = true; // nothing written since the sink last played out (or was reset)
    for (;;) {
        m_wake.wait(l, [&] { return urgent() || canPlay(); });
        if (m_quit)
            return;
        if (m_stoppedAtOnce) {
            // Finishes an immediate stop before anything of the next run plays. A run started
            // again meanwhile is reported as running instead.
            m_stoppedAtOnce = false;
            const bool report = m_reportStop && !m_running;
            m_reportStop = false;
            endRun(l, report);
            continue;
        }
        if (m_announceRunning) {
            m_announceRunning = false;
            RunningListener listener = m_listener;
            l.unlock();
            if (listener)
                listener(this);
            l.lock();
            continue;
        }
        if (stopDue() && !soundHeard && m_started && m_sink) {
            // The song ends once its last sound has been heard: what follows the stop resets the
            // sink or drops it, which would cut the ending. A reset (an immediate stop) ends the
            // wait; a pause holds it. Then everything is looked at again.
            soundHeard = true;
            l.unlock();
            m_sink->drain();
            l.lock();
            continue;
        }
        if (stopDue()) {
            // The stop is complete.
            m_stopping = false;
            m_started = false;
            const bool wasRunning = m_running;
            if (wasRunning)
                m_timeAtLastStop = m_sink->framesPlayed() - m_timeBase;
            m_running = false;
            endRun(l, wasRunning);
            continue;
        }
        // The buffers are read in place: their owner refills them only once they are handed back
        // below, and an immediate stop hands back only the buffers still waiting.
        const quint64 generation = m_generation;
        bool firstOfRun = std::exchange(m_firstBufferOfRun, false);
        std::vector<Buffer*> played;
        // The sound of the buffers that wait, up to kSoundPerWrite, goes to the sink in one write:
        // the thread sleeps in the sink once for all of them, not once a buffer.
        do {
            Pending p = std::move(m_pending.front());
            m_pending.pop_front();
            played.push_back(p.buffer);
            l.unlock();
            decodeBuffer(p.buffer->audioData.get(), p.buffer->audioDataByteSize, p.descs, generation, firstOfRun);
            firstOfRun = false;
            l.lock();
        } while (!urgent() && canPlay() && m_generation == generation && !soundEnoughForOneWrite());
        soundHeard = false;
        l.unlock();
        writeSound(generation);
        if (m_callback)
            for (Buffer* b : played)
                m_callback(this, b);
        l.lock();
    }
}

bool AudioQueue::soundEnoughForOneWrite() const
{
    return m_outChannels <= 0 || m_outRate <= 0
        || double(m_pcmSize) / m_outChannels >= kSoundPerWrite * m_outRate;
}

// On the queue's thread, after a stop: what follows starts from a clean decoder and time 0. The
// listener hears of the end when report says so.
void AudioQueue::endRun(std::unique_lock<std::mutex>& l, bool report)
{
    RunningListener listener = m_listener;
    l.unlock();
    resetDecoder();
    if (report && listener)
        listener(this);
    l.lock();
}

bool AudioQueue::openDecoder()
{
    if (m_decoder)
        return true;
    if (!m_packet)
        m_packet = av_packet_alloc();
    if (!m_frame)
        m_frame = av_frame_alloc();
    if (!m_packet || !m_frame)
        return false;
    const AVCodec* codec = avcodec_find_decoder(AVCodecID(m_format.mFormatID));
    if (!codec)
        return false;
    m_decoder = avcodec_alloc_context3(codec);
    if (m_format.codec && AVCodecID(m_format.mFormatID) == m_format.codec->codec_id)
        avcodec_parameters_to_context(m_decoder, m_format.codec.get());
    else {
        m_decoder->sample_rate = int(m_format.mSampleRate);
        av_channel_layout_default(&m_decoder->ch_layout, int(std::max(m_format.mChannelsPerFrame, 1u)));
    }
    std::vector<quint8> cookie;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        cookie = m_cookie;
    }
    if (!cookie.empty() && !m_decoder->extradata) {
        m_decoder->extradata = static_cast<quint8*>(av_mallocz(cookie.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(m_decoder->extradata, cookie.data(), cookie.size());
        m_decoder->extradata_size = int(cookie.size());
    }
    if (m_format.mSampleRate > 0)
        m_decoder->pkt_timebase = AVRational{1, int(m_format.mSampleRate)};
    if (avcodec_open2(m_decoder, codec, nullptr) < 0) {
        avcodec_free_context(&m_decoder);
        return false;
    }
    return true;
}

void AudioQueue::resetDecoder()
{
    if (m_decoder)
        avcodec_flush_buffers(m_decoder);
    if (m_resampler)
        swr_free(&m_resampler);
}

void AudioQueue::decodeBuffer(const char* bytes, quint32 size, const std::vector<AudioStreamPacketDescription>& descs,
                              quint64 generation, bool firstOfRun)
{
    if (!openDecoder())
        return;
    AVPacket* pkt = m_packet;
    for (const AudioStreamPacketDescription& d : descs) {
        if (m_generation != generation)
            break;
        if (d.mStartOffset < 0 || quint64(d.mStartOffset) + d.mDataByteSize > size || d.mDataByteSize == 0)
            continue;
        if (!fillPacket(bytes + d.mStartOffset, d.mDataByteSize))
            break;
        // Time stamps let the decoder trim delay and padding without complaint.
        pkt->pts = pkt->dts = m_packetTime;
        m_packetTime += d.mVariableFramesInPacket;
        if (d.mSkipStartFrames || d.mSkipEndFrames) {
            if (quint8* side = av_packet_new_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, 10)) {
                AV_WL32(side, d.mSkipStartFrames);
                AV_WL32(side + 4, d.mSkipEndFrames);
                side[8] = side[9] = 0;
            }
        }
        if (avcodec_send_packet(m_decoder, pkt) >= 0) {
            while (avcodec_receive_frame(m_decoder, m_frame) >= 0) {
                convertFrame(m_frame, generation);
                av_frame_unref(m_frame);
            }
        }
        if (firstOfRun && m_pcmSize > 0) {
            writeSound(generation);
            firstOfRun = false;
        }
    }
}

bool AudioQueue::fillPacket(const char* bytes, quint32 size)
{
    AVPacket* pkt = m_packet;
    av_packet_free_side_data(pkt);
    const size_t needed = size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE;
    // The decoder keeps its own reference to a packet it has not used up: that buffer is left
    // to it, and this packet gets a new one.
    if (!pkt->buf || !av_buffer_is_writable(pkt->buf) || pkt->buf->size < needed) {
        const size_t capacity = std::max(needed, pkt->buf ? size_t(pkt->buf->size) : size_t(0));
        av_buffer_unref(&pkt->buf);
        pkt->buf = av_buffer_alloc(capacity);
        if (!pkt->buf)
            return false;
    }
    pkt->data = pkt->buf->data;
    pkt->size = int(size);
    std::memcpy(pkt->data, bytes, size);
    std::memset(pkt->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return true;
}

// The run is checked under the lock an immediate stop takes, and the write is marked under it:
// the stop then waits for a write of its run that is under way or just about to begin.
void AudioQueue::writeSound(quint64 generation)
{
    const qint64 frames = m_outChannels > 0 ? qint64(m_pcmSize) / m_outChannels : 0;
    m_pcmSize = 0;
    if (frames <= 0)
        return;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_generation != generation)
            return;
        m_writing = true;
        m_writeGeneration = generation;
    }
    m_sink->write(m_pcm.get(), frames);
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_writing = false;
    }
    m_writeEnded.notify_all();
}

// A write under way returns at a reset. But the queue's thread may have been just about to begin
// one when the reset came, and its sound (up to kSoundPerWrite of the old place, after a seek)
// would then be heard after the stop, ahead of the next run's, the position running ahead by as
// much. So the resets go on until that write is over, and one more follows it: a write short
// enough to fit in the sink's room returns at once, between two resets, and leaves its sound
// waiting in the sink. No write of the next run can be lost to that reset: the run begins only
// with a start() after the stop has returned.
void AudioQueue::endWritesBefore(quint64 generation)
{
    std::unique_lock<std::mutex> l(m_mutex);
    const auto oldWrite = [&] { return m_writing && m_writeGeneration < generation; };
    if (!oldWrite())
        return;
    while (!m_writeEnded.wait_for(l, std::chrono::milliseconds(10), [&] { return !oldWrite(); })) {
        l.unlock();
        m_sink->reset();
        l.lock();
    }
    l.unlock();
    m_sink->reset();
}

qint16* AudioQueue::growSound(size_t samples)
{
    if (m_pcmSize + samples > m_pcmCapacity) {
        const size_t capacity = std::max(m_pcmSize + samples, 2 * m_pcmCapacity);
        auto grown = std::make_unique_for_overwrite<qint16[]>(capacity);
        std::copy_n(m_pcm.get(), m_pcmSize, grown.get());
        m_pcm = std::move(grown);
        m_pcmCapacity = capacity;
    }
    return m_pcm.get() + m_pcmSize;
}

void AudioQueue::convertFrame(AVFrame* frame, quint64 generation)
{
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0)
        return;
    const int channels = std::min(frame->ch_layout.nb_channels, 2);
    if (!m_resampler || channels != m_outChannels || frame->sample_rate != m_outRate) {
        swr_free(&m_resampler);
        AVChannelLayout out;
        av_channel_layout_default(&out, channels);
        if (swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr)
                < 0
            || swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            return;
        }
        if (m_outChannels != channels || m_outRate != frame->sample_rate) {
            // Sound of the old format is played before the sink changes (unless its run was
            // stopped meanwhile).
            writeSound(generation);
            m_sink->open(frame->sample_rate, channels);
        }
        m_outChannels = channels;
        m_outRate = frame->sample_rate;
    }
    quint8* out[1] = {reinterpret_cast<quint8*>(growSound(size_t(frame->nb_samples) * size_t(channels)))};
    const int n = swr_convert(m_resampler, out, frame->nb_samples, const_cast<const quint8**>(frame->extended_data),
                              frame->nb_samples);
    m_pcmSize += size_t(std::max(n, 0)) * size_t(channels);
}
