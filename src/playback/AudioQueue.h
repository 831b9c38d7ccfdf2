#pragma once

#include "platform/AudioSink.h"
#include "playback/AudioStreamFormat.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// An output queue of compressed audio: buffers of packets are enqueued, decoded in order on the
// queue's own thread and played through an audio sink; each played buffer is handed back through
// the output callback. The running state changes (start, end of a stop) are reported to the
// listener on the queue's thread. Status codes are 0 for success. It uses nothing of Qt but its
// integer types, so a process that only decodes need not load Qt.
class AudioQueue {
public:
    struct Buffer {
        // Capacity bytes, left as allocated: only what is filled is ever touched, so a buffer
        // costs no more memory than the packets it carries.
        std::unique_ptr<char[]> audioData;
        quint32 audioDataBytesCapacity = 0;
        quint32 audioDataByteSize = 0;
    };
    using OutputCallback = std::function<void(AudioQueue* queue, Buffer* buffer)>;
    using RunningListener = std::function<void(AudioQueue* queue)>;

    enum Status {
        NoErr = 0,
        ErrInvalidFormat = -50,
        ErrInvalidBuffer = -66687,
        ErrDisposed = -66686,
        ErrStopped = 0x73746f70 // 'stop': the queue does not run, so it has no time
    };

    // Fails (ErrInvalidFormat) when the format does not decode, or when no sink is given. The
    // queue knows nothing of the system's output (platform::AudioSink::create): it needs only
    // FFmpeg and Qt Core, so a process that only decodes loads nothing else.
    static int newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                         std::unique_ptr<AudioQueue>* queue, std::unique_ptr<platform::AudioSink> sink);
    // Whether a decoder knows the format (and it has a rate).
    static bool decodes(const AudioStreamBasicDescription& format);
    // Disposes at once: playing stops, the thread ends; a queue that was running reports its end
    // to the listener on the disposing thread.
    ~AudioQueue();

    int addIsRunningListener(RunningListener listener);
    int setMagicCookie(std::vector<quint8> cookie);
    int allocateBuffer(quint32 capacity, Buffer** buffer);
    int enqueueBuffer(Buffer* buffer, quint32 numPacketDescs, const AudioStreamPacketDescription* descs);
    int start();
    int pause();
    // Immediate: drops every waiting buffer (handed back at once) and has stopped when it
    // returns: buffers enqueued after it wait for the next start(), which begins a new run.
    // Otherwise the waiting buffers play out first; a queue paused meanwhile stops only after it
    // was started again and has played them.
    int stop(bool immediate);
    int flush();
    // Frames played since the queue last started running; ErrStopped when it does not run.
    int currentTime(double* sampleTime);
    // Frames the last run had played when it stopped (0 before a run ended): the time a song
    // reached, which currentTime no longer tells once its queue has stopped.
    double timeAtLastStop() const;
    bool isRunning() const;

private:
    // Seconds of sound handed to the sink in one write while buffers wait. Each write ends in a
    // sleep until the sink has room, and on a loaded or virtual machine the wake-up after it
    // costs more than decoding the sound does. A longer write leaves the sink no less to play:
    // a sink that plays in real time returns from any write with the same little left.
    static constexpr double kSoundPerWrite = 1.0;

    struct Pending {
        Buffer* buffer;
        std::vector<AudioStreamPacketDescription> descs;
    };

    AudioQueue(const AudioStreamBasicDescription& format, OutputCallback callback,
               std::unique_ptr<platform::AudioSink> sink);
    void run();
    void endRun(std::unique_lock<std::mutex>& l, bool report);
    // Decodes a buffer's sound into m_pcm; the first buffer of a run hands over its first
    // packet's sound at once (firstOfRun), so the run is heard a buffer's decoding sooner.
    void decodeBuffer(const char* bytes, quint32 size, const std::vector<AudioStreamPacketDescription>& descs,
                      quint64 generation, bool firstOfRun);
    // Whether m_pcm holds kSoundPerWrite of sound (or its format is not known yet).
    bool soundEnoughForOneWrite() const;
    bool openDecoder();
    // Puts one packet's bytes into m_packet, in the buffer of the one before when the decoder
    // has let go of it.
    bool fillPacket(const char* bytes, quint32 size);
    // Appends a decoded frame's sound (of run generation) to m_pcm; writeSound hands it to the sink.
    void convertFrame(AVFrame* frame, quint64 generation);
    qint16* growSound(size_t samples);
    void writeSound(quint64 generation);
    // Until no write of a run before generation is under way, resetting the sink; then once more.
    void endWritesBefore(quint64 generation);
    void resetDecoder();

    AudioStreamBasicDescription m_format;
    OutputCallback m_callback;
    RunningListener m_listener;
    std::unique_ptr<platform::AudioSink> m_sink;
    std::vector<std::unique_ptr<Buffer>> m_buffers;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Pending> m_pending;
    bool m_started = false;
    bool m_paused = false;
    bool m_running = false;
    bool m_announceRunning = false;
    bool m_firstBufferOfRun = false; // no sound of this run has been played yet
    bool m_stopping = false;
    bool m_stoppedAtOnce = false; // an immediate stop the queue's thread has not finished
    bool m_reportStop = false;    // ... whose end the listener is still to hear
    bool m_quit = false;
    qint64 m_timeBase = 0;
    qint64 m_timeAtLastStop = 0;
    std::atomic<quint64> m_generation{0};
    // The queue's thread is in the sink's write with sound of run m_writeGeneration.
    bool m_writing = false;
    quint64 m_writeGeneration = 0;
    std::condition_variable m_writeEnded;
    std::promise<void> m_threadLeft; // set as the queue's thread returns
    std::thread m_thread;

    // Queue thread only.
    std::vector<quint8> m_cookie;
    AVCodecContext* m_decoder = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_outChannels = 0;
    int m_outRate = 0;
    qint64 m_packetTime = 0;
    // Kept from packet to packet and buffer to buffer: thousands of packets a song would
    // otherwise cost allocations each.
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    // Sound of the buffer being played: m_pcmSize samples of m_pcmCapacity, the rest left
    // unset as the conversion overwrites it.
    std::unique_ptr<qint16[]> m_pcm;
    size_t m_pcmSize = 0;
    size_t m_pcmCapacity = 0;
};
