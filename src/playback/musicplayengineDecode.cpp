// The audio side of an online stream: the decode thread, the parser's callbacks, the 64 queue
// buffers and the queue's callbacks, position, seek and pause.
#include "playback/musicplayengine.h"

#include "platform/AudioSink.h"
#include "playback/AudioFileStream.h"
#include "playback/EngineHook.h"
#include "playback/EngineStatistics.h"
#include "playback/PlayManager.h"
#include "playback/PlaybackLog.h"
#include "playback/UserHandle.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <cstring>
#include <utility>

namespace {
EngineHook<bool> g_endOfDataHook;
EngineHook<musicplayengine::SeekStep, double> g_seekHook;
} // namespace

void musicplayengine::setEndOfDataHook(std::function<void(bool)> hook) { g_endOfDataHook.set(std::move(hook)); }

void musicplayengine::setSeekHook(std::function<void(SeekStep, double)> hook) { g_seekHook.set(std::move(hook)); }

bool musicplayengine::decodeQuitRequested() const { return m_decodeState == 2; }

// Started with decodeState 1 by its starter, so that a quit asked for meanwhile is not lost.
void musicplayengine::decodeProc()
{
    for (;;) {
        if (isDecodeStop())
            break;
        AudioFileStream* parser;
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            parser = m_audioFileStream.get();
        }
        if (!parser) {
            // The parser is opened by the first data event, right after this thread starts.
            std::unique_lock<std::mutex> f(m_fileBufferMutex);
            m_fileBufferReadyCondition.wait_for(f, std::chrono::milliseconds(20));
            continue;
        }
        if (m_parserSeekPending.exchange(false)) {
            double t;
            {
                std::lock_guard<std::recursive_mutex> l(m_lock);
                t = m_parserSeekTime;
            }
            parser->seekToTime(t);
        }
        const AudioFileStream::Status status = parser->parseNext();
        if (status == AudioFileStream::Ok || status == AudioFileStream::Aborted)
            continue;
        bool hasQueue;
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            hasQueue = m_audioQueue != nullptr;
        }
        if (hasQueue)
            waitForQueueToPlayDown();
        takeTheEndOfData(hasQueue, status);
        waitAfterEnd();
    }
    m_decodeState = 0;
    std::lock_guard<std::mutex> f(m_fileBufferMutex);
    m_fileBufferReadyCondition.notify_all();
}

// The bytes held no audio the parser could read: the stream fails with what the parser found, as
// an error answer of the service does, instead of buffering until it is stopped. A song of fewer
// than 100 bytes is the network side's: it moves on to the next song without a failure.
void musicplayengine::failWithoutAudio(int parserStatus)
{
    {
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        const int total = m_listenBuffer.bufferTotalLength();
        if ((total > 0 ? total : m_listenBuffer.bufferedLength()) < kTooShortToPlay)
            return;
    }
    failWithErrorCode(parserStatus == AudioFileStream::Failed ? AS_FILE_STREAM_OPEN_FAILED : AS_AUDIO_DATA_NOT_FOUND,
                      "the parser found no audio in the bytes");
}

// The end of the data is queued (the song is stopping from then on) only once fewer than
// kQueuedPackets are queued, as when the thread read no further ahead than that.
void musicplayengine::waitForQueueToPlayDown()
{
    std::unique_lock<std::mutex> q(m_queueBuffersMutex);
    m_queueBufferReadyCondition.wait(
        q, [this] { return m_packetsQueued < kQueuedPackets || decodeQuitRequested() || m_parserSeekPending; });
}

// The end of the data is the song's only while no seek is asked for. The packets parsed while one
// waits for the network thread are dropped as the old place's, so the end it reaches is no end:
// taken for the song's, it failed a song with nothing queued ("No audio data found"). The seek
// reads the end again at its new place; one the network thread ignores leaves it to be taken here.
void musicplayengine::takeTheEndOfData(bool hasQueue, int parserStatus)
{
    while (waitForSeekAskedFor()) {
        if (!hasQueue) {
            failWithoutAudio(parserStatus);
            return;
        }
        if (finishData())
            return;
    }
}

// Waits until no seek is asked for and not yet taken; false when one was carried out (the parser
// moves) or the thread is to end.
bool musicplayengine::waitForSeekAskedFor()
{
    if (m_seekWasRequested)
        g_seekHook(SeekStep::AwaitedAtTheEnd, m_requestedSeekTime);
    std::unique_lock<std::mutex> f(m_fileBufferMutex);
    m_fileBufferReadyCondition.wait(
        f, [this] { return !m_seekWasRequested || m_parserSeekPending || decodeQuitRequested(); });
    return !m_parserSeekPending && !decodeQuitRequested();
}

// After the end of the data the thread waits for a seek that moves back, or for the stop.
void musicplayengine::waitAfterEnd()
{
    std::unique_lock<std::mutex> f(m_fileBufferMutex);
    m_fileBufferReadyCondition.wait(f, [this] { return decodeQuitRequested() || m_parserSeekPending; });
}

int musicplayengine::readForParser(char* destination, int capacity)
{
    bool complete;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        complete = m_isStreamReadCompleted;
    }
    std::unique_lock<std::mutex> f(m_fileBufferMutex);
    while (!m_listenBuffer.hasInDecodeData()) {
        // The end: the expected length is reached, or (length unknown) the stream has ended.
        const bool knownEnd = m_listenBuffer.bufferTotalLength() > 0 && m_listenBuffer.isPlayDone();
        if (knownEnd || (m_listenBuffer.bufferTotalLength() <= 0 && complete))
            return 0;
        if (decodeQuitRequested() || m_parserSeekPending)
            return -1;
        m_fileBufferReadyCondition.wait_for(f, std::chrono::milliseconds(100));
        f.unlock();
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            complete = m_isStreamReadCompleted;
        }
        f.lock();
    }
    const int n = m_listenBuffer.getBytes(destination, std::min(capacity, int(kReadPiece)));
    if (n < kReadPiece) {
        f.unlock();
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_isCaching = true;
    }
    return n;
}

bool musicplayengine::seekForParser(qint64 pos, bool wait)
{
    refetchIfLetGo(pos);
    std::unique_lock<std::mutex> f(m_fileBufferMutex);
    if (m_listenBuffer.bufferTotalLength() <= 0 || pos > m_listenBuffer.bufferTotalLength())
        return false;
    while (!m_listenBuffer.isNewPosValide(double(pos))) {
        if (!wait || decodeQuitRequested())
            return false;
        m_fileBufferReadyCondition.wait_for(f, std::chrono::milliseconds(100));
    }
    return m_listenBuffer.seek(double(pos));
}

// A seek back to bytes that a window let go of (a song held only in memory) asks for the song
// again from there.
void musicplayengine::refetchIfLetGo(qint64 pos)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    std::lock_guard<std::mutex> f(m_fileBufferMutex);
    if (!m_listenBuffer.holdsWindow() || pos < 0 || pos >= m_listenBuffer.windowStart())
        return;
    m_listenBuffer.restartAt(int(pos));
    m_isStreamReadCompleted = false;
    m_receivedWhole = false;
    refetchWhenRoom(int(pos));
}

qint64 musicplayengine::sizeForParser()
{
    std::lock_guard<std::mutex> f(m_fileBufferMutex);
    return m_listenBuffer.bufferTotalLength() > 0 ? m_listenBuffer.bufferTotalLength() : -1;
}

bool musicplayengine::finishData()
{
    bool waiting;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // A seek that began since the end was read refills the queue from its new place: the
        // end is read again there (the seek is set under this lock, after the queue is emptied).
        if (m_parserSeekPending)
            return true;
        if (m_seekWasRequested)
            return false;
        waiting = m_bytesFilled > 0;
        // A queue paused for rebuffering plays the rest of the song too.
        if (waiting && (m_state == AS_WAITING_FOR_DATA || m_state == AS_BUFFERING))
            setState(AS_FLUSHING_EOF);
    }
    g_endOfDataHook(false);
    if (waiting)
        enqueueBuffer();
    g_endOfDataHook(true);
    int failure = 0;
    const char* site = nullptr;
    bool lined = false;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // A seek made while the last buffer was handed over (outside the lock) has emptied the
        // queue and waits for data at its new place, where the end is read again. Taken for the
        // new place's end, this one failed the song (nothing queued while waiting for data), or
        // ended it after what was queued there when it was played. One asked for meanwhile is
        // waited for: the network thread may yet ignore it.
        if (m_parserSeekPending)
            return true;
        if (m_seekWasRequested)
            return false;
        bool queued;
        {
            std::lock_guard<std::mutex> q(m_queueBuffersMutex);
            queued = m_packetsQueued > 0;
        }
        if (m_state == AS_WAITING_FOR_DATA && !queued) {
            failure = AS_AUDIO_DATA_NOT_FOUND;
            site = "the data ended with nothing queued";
        } else if (isFinishing()) {
            return true;
        } else if (!m_audioQueue) {
            setStateAndReason(AS_STOPPED, AS_STOPPING_EOF);
            return true;
        } else {
            // Whole buffers that ended the data before the queue started (a seek close to the
            // end) start it as a last, partly filled buffer would have.
            if (m_state == AS_WAITING_FOR_DATA) {
                failure = startQueueLocked();
                lined = true;
            }
            if (m_state == AS_BUFFERING && !UserHandle::userHandle()->isUserPausePlay())
                m_audioQueue->start();
            if (!failure) {
                m_err = m_audioQueue->flush();
                if (!m_err) {
                    m_endQueued = true;
                    // A paused song (moved close to its end while paused) stays paused: Play ends it.
                    if (m_state != AS_PAUSED)
                        stopAfterQueueLocked();
                }
                if (m_err)
                    failure = AS_AUDIO_QUEUE_FLUSH_FAILED;
            }
        }
    }
    if (lined)
        m_playerMgr->postChangesInLine();
    if (failure)
        failWithErrorCode(failure, site);
    return true;
}

int musicplayengine::stopAfterQueueLocked()
{
    setStateAndReason(AS_STOPPING, AS_STOPPING_EOF);
    m_err = m_audioQueue->stop(false);
    return m_err;
}

void musicplayengine::handlePropertyChange(int property)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (isFinishing() || !m_audioFileStream)
        return;
    switch (property) {
    case AudioFileStream::ReadyToProducePackets: m_discontinuous = true; break;
    case AudioFileStream::DataOffset:
        m_dataOffset = m_audioFileStream->dataOffset();
        if (m_audioDataByteCount != 0)
            m_fileLength = int(m_dataOffset + qint64(m_audioDataByteCount));
        break;
    case AudioFileStream::AudioDataByteCount:
        m_audioDataByteCount = m_audioFileStream->audioDataByteCount();
        m_fileLength = int(m_dataOffset + qint64(m_audioDataByteCount));
        break;
    case AudioFileStream::DataFormat:
        if (m_asbd.mSampleRate == 0)
            m_asbd = m_audioFileStream->dataFormat();
        break;
    default: break;
    }
}

void musicplayengine::handleAudioPackets(const char* bytes, quint32 numberBytes, quint32 numberPackets,
                                         const AudioStreamPacketDescription* descs)
{
    bool queueNeeded;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // Packets that arrive while a seek is pending belong to the old position.
        if (isFinishing() || m_seekWasRequested || m_parserSeekPending)
            return;
        if (m_bitRate == 0)
            m_bitRate = 4294967295u;
        m_discontinuous = false;
        queueNeeded = !m_audioQueue;
    }
    if (queueNeeded) {
        // The first packets make the queue. Its sink is made, and let go when it is not taken,
        // with the engine lock free: the system's output asks the main thread (whether there is
        // a device; to close it), and the main thread may be waiting for that lock.
        std::unique_ptr<platform::AudioSink> sink = platform::AudioSink::create();
        int failure = 0;
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            if (isFinishing())
                return;
            if (!m_audioQueue)
                failure = createQueueLocked(sink);
        }
        if (failure) {
            failWithErrorCode(failure);
            return;
        }
    }
    if (!descs)
        return; // the parser always describes its packets
    for (quint32 i = 0; i < numberPackets; ++i) {
        const qint64 offset = descs[i].mStartOffset;
        const quint32 size = descs[i].mDataByteSize;
        if (offset < 0 || quint64(offset) + size > numberBytes)
            continue;
        bool tooLarge = false;
        quint32 space;
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            if (m_processedPacketsCount < 5000) {
                m_processedPacketsSizeTotal += size;
                ++m_processedPacketsCount;
            }
            if (isFinishing())
                return;
            tooLarge = size > m_packetBufferSize;
            space = m_packetBufferSize - m_bytesFilled;
        }
        if (tooLarge) {
            failWithErrorCode(AS_AUDIO_BUFFER_TOO_SMALL);
            return;
        }
        if (space < size)
            enqueueBuffer();
        bool full;
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            // The rest of a batch parsed before a seek belongs to the old position.
            if (isFinishing() || decodeQuitRequested() || m_parserSeekPending
                || m_bytesFilled + size > m_packetBufferSize)
                return;
            AudioQueue::Buffer* buffer = m_audioQueueBuffer[m_fillBufferIndex];
            std::memcpy(buffer->audioData.get() + m_bytesFilled, bytes + offset, size);
            AudioStreamPacketDescription d = descs[i];
            d.mStartOffset = m_bytesFilled;
            m_packetDescs[m_packetsFilled] = d;
            m_bytesFilled += size;
            ++m_packetsFilled;
            full = m_packetsFilled >= kPacketsPerBuffer;
        }
        if (full)
            enqueueBuffer();
    }
}

int musicplayengine::createQueueLocked(std::unique_ptr<platform::AudioSink>& sink)
{
    m_sampleRate = m_asbd.mSampleRate;
    m_packetDuration = m_sampleRate > 0 ? m_asbd.mFramesPerPacket / m_sampleRate : 0;
    auto output = [this](AudioQueue*, AudioQueue::Buffer* buffer) { handleBufferComplete(buffer); };
    // A format no decoder knows is tried as MPEG layer 3. The sink is taken only by a queue that
    // is made: one that fails is the caller's to let go outside the lock.
    if (!AudioQueue::decodes(m_asbd))
        m_asbd.mFormatID = AV_CODEC_ID_MP3;
    if (!sink || !AudioQueue::decodes(m_asbd))
        return AS_AUDIO_QUEUE_CREATION_FAILED;
    m_err = AudioQueue::newOutput(m_asbd, output, &m_audioQueue, std::move(sink));
    if (m_err)
        return AS_AUDIO_QUEUE_CREATION_FAILED;
    m_err = m_audioQueue->addIsRunningListener([this](AudioQueue* q) { handleRunningChange(q); });
    if (m_err)
        return AS_AUDIO_QUEUE_ADD_LISTENER_FAILED;
    // Every buffer holds the largest packet: the parser's bound, or the configured size when
    // larger (it grows after a packet did not fit, and the song is played again with it).
    m_packetBufferSize = bufferCapacityFor(
        std::max(m_audioFileStream->packetSizeUpperBound(), quint32(std::max(m_playerBufSize.load(), 1))));
    for (int i = 0; i < kNumAQBufs; ++i) {
        AudioQueue::Buffer* buffer = nullptr;
        m_err = m_audioQueue->allocateBuffer(m_packetBufferSize, &buffer);
        if (m_err)
            return AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED;
        std::lock_guard<std::mutex> q(m_queueBuffersMutex);
        m_audioQueueBuffer[i] = buffer;
    }
    std::vector<quint8> cookie = m_audioFileStream->magicCookie();
    if (!cookie.empty())
        m_audioQueue->setMagicCookie(std::move(cookie));
    return 0;
}

void musicplayengine::enqueueBuffer()
{
    bool post15 = false;
    bool lined = false; // a play state in line, posted once the lock is left
    bool queueStarted = false;
    int failure = 0;
    unsigned next;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // A seek this thread has not taken yet emptied the buffer being filled: nothing of the
        // old place starts the new place's queue.
        if (isFinishing() || !m_stream || !m_audioQueue || m_parserSeekPending)
            return;
        AudioQueue::Buffer* buffer = m_audioQueueBuffer[m_fillBufferIndex];
        int used;
        quint32 packetsQueued;
        {
            std::lock_guard<std::mutex> q(m_queueBuffersMutex);
            m_inuse[m_fillBufferIndex] = true;
            used = ++m_buffersUsed;
            m_buffersUsedAssitant = used;
            m_bufferPackets[m_fillBufferIndex] = std::max(m_packetsFilled, 1u);
            m_packetsQueued += m_bufferPackets[m_fillBufferIndex];
            packetsQueued = m_packetsQueued;
        }
        buffer->audioDataByteSize = m_bytesFilled;
        m_err = m_audioQueue->enqueueBuffer(buffer, m_packetsFilled, m_packetsFilled ? m_packetDescs : nullptr);
        if (m_err) {
            failure = AS_AUDIO_QUEUE_ENQUEUE_FAILED;
        } else {
            const int st = m_state;
            if (st == AS_BUFFERING || st == AS_WAITING_FOR_DATA || st == AS_FLUSHING_EOF
                || (st == AS_STOPPED && m_stopReason == AS_STOPPING_TEMPORARILY)) {
                const bool userPaused = UserHandle::userHandle()->isUserPausePlay();
                // A song held whole cannot run dry for the network: its queue starts with the
                // first buffer rather than once the parser has filled the cushion. Nor does it
                // end here: its last buffers are still to be parsed and played, and it ends when
                // its queue has played them (the running-state change), not when its bytes are in.
                const bool heldWhole = st == AS_WAITING_FOR_DATA && m_isStreamReadCompleted;
                if (st == AS_FLUSHING_EOF || used == kNumAQBufs - 1 || packetsQueued >= kStartPackets || heldWhole) {
                    // State 2 takes its place in line before the lock is left (see
                    // startQueueLocked).
                    if (st == AS_BUFFERING) {
                        if (!userPaused) {
                            failure = startPlayingLocked();
                            if (!failure)
                                m_playerMgr->changeStateInLine(PlayStatePlaying);
                            lined = !failure;
                        }
                    } else {
                        failure = startQueueLocked();
                        queueStarted = !failure;
                        lined = true;
                    }
                } else if ((st == AS_BUFFERING || st == AS_WAITING_FOR_DATA) && m_isCaching) {
                    // A buffer was filled while the stream waits for data.
                    post15 = true;
                }
            }
            m_fillBufferIndex = (m_fillBufferIndex + 1) % kNumAQBufs;
            m_bytesFilled = 0;
            m_packetsFilled = 0;
        }
        next = m_fillBufferIndex;
    }
    if (lined)
        m_playerMgr->postChangesInLine();
    if (failure) {
        failWithErrorCode(failure);
        return;
    }
    if (queueStarted)
        EngineStatistics::queueStarted(curPlayMusicURL());
    if (post15)
        m_playerMgr->changeStateNotify(PlayStateBufferProgress);
    std::unique_lock<std::mutex> q(m_queueBuffersMutex);
    m_queueBufferReadyCondition.wait(
        q, [&] { return (!m_inuse[next] && m_packetsQueued < kAheadPackets) || decodeQuitRequested(); });
}

void musicplayengine::handleBufferComplete(AudioQueue::Buffer* buffer)
{
    std::unique_lock<std::mutex> q(m_queueBuffersMutex);
    int index = -1;
    for (int i = 0; i < kNumAQBufs; ++i)
        if (m_audioQueueBuffer[i] == buffer)
            index = i;
    if (index < 0) {
        m_queueBufferReadyCondition.notify_all();
        q.unlock();
        failWithErrorCode(AS_AUDIO_QUEUE_BUFFER_MISMATCH);
        return;
    }
    m_inuse[index] = false;
    m_packetsQueued -= std::min(m_packetsQueued, m_bufferPackets[index]);
    m_bufferPackets[index] = 0;
    m_buffersUsed = std::max(m_buffersUsed - 1, 0);
    m_buffersUsedAssitant = m_buffersUsed;
    // Woken once fewer than kQueuedPackets are queued, to top the queue up with several buffers
    // at once; after the lock is left, so that it does not wake only to wait for the lock.
    const bool refill = m_packetsQueued < kQueuedPackets;
    const bool drained = m_buffersUsed == 0;
    q.unlock();
    if (refill)
        m_queueBufferReadyCondition.notify_all();
    if (drained) {
        // The network loop sleeps while the queue holds buffers (waitForStreamWork); it looks
        // at the queue that ran dry. Notified under the engine lock, so that a loop between its
        // look and its sleep does not miss it.
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_stateChanged.notify_all();
    }
}

void musicplayengine::handleRunningChange(AudioQueue* queue)
{
    int post = PlayStateNone;
    bool lined = false;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // The state moves only with what the queue really did: a queue that is still playing
        // out its last buffers has not stopped.
        const bool running = queue->isRunning();
        if (m_state == AS_STOPPING && !running) {
            keepProgressReached(*queue);
            setState(AS_STOPPED);
            post = m_stopReason == AS_STOPPING_USER_ACTION ? PlayStateUserStopped : PlayStateSongOver;
        } else if (running
                   && (m_state == AS_WAITING_FOR_QUEUE_TO_START
                       || (m_state == AS_STOPPING && m_stopReason == AS_STOPPING_EOF))) {
            // A song whose data ended before its queue reported running is stopping already:
            // its first sound is announced all the same.
            if (m_state == AS_WAITING_FOR_QUEUE_TO_START)
                setStateAndReason(AS_PLAYING, AS_NO_STOP);
            int sounds = PlayStatePlaying;
            if (m_bFirstPlayingNotify) {
                m_bFirstPlayingNotify = false;
                // A song received whole is kept once its first sound is heard: the network loop
                // sleeping in waitForStreamWork looks again.
                m_stateChanged.notify_all();
                sounds = PlayStateFirstSound;
            }
            // In line before the lock is left: a pause waiting for the lock is posted after it,
            // so the last state posted is the pause the song stands in.
            m_playerMgr->changeStateInLine(sounds);
            lined = true;
        }
    }
    if (lined)
        m_playerMgr->postChangesInLine();
    if (post)
        m_playerMgr->changeStateNotify(post);
}

// The song's last position is where its queue stopped, not where the last look at the progress
// (a post every second or two, or none at all) found it: the song's report reads it once the
// queue no longer tells its time. Caller holds the engine lock.
void musicplayengine::keepProgressReached(const AudioQueue& queue)
{
    if (m_sampleRate > 0 && queue.timeAtLastStop() > 0)
        m_lastProgress = std::max(m_lastProgress, m_seekTime + queue.timeAtLastStop() / m_sampleRate);
}

double musicplayengine::progress()
{
    int failure = 0;
    double result;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        result = progressLocked(failure);
    }
    if (failure)
        failWithErrorCode(failure);
    return result;
}

// The queue's time while it has one to tell: the song plays, is paused or rebuffers, or plays out
// the buffers queued after the end of its data, where the position goes on to the song's end
// rather than standing where the data ended; otherwise the last position told.
double musicplayengine::progressLocked(int& failure)
{
    const int st = m_state;
    const bool playsOn = !isFinishing() && (st == AS_PLAYING || st == AS_PAUSED || st == AS_BUFFERING);
    const bool playsOut = st == AS_STOPPING && m_stopReason == AS_STOPPING_EOF && m_errorCode == AS_NO_ERROR;
    if (m_sampleRate <= 0 || !m_audioQueue || !(playsOn || playsOut))
        return m_lastProgress;
    double sampleTime = 0;
    m_err = m_audioQueue->currentTime(&sampleTime);
    if (m_err == AudioQueue::ErrStopped)
        return m_lastProgress;
    if (m_err)
        failure = AS_GET_AUDIO_TIME_FAILED;
    else
        m_lastProgress = std::max(0.0, m_seekTime + sampleTime / m_sampleRate);
    return m_lastProgress;
}

qint64 musicplayengine::streamMemoryHeld()
{
    std::lock_guard<std::mutex> f(m_fileBufferMutex);
    return m_listenBuffer.memoryHeld();
}

double musicplayengine::lastProgress() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_lastProgress;
}

double musicplayengine::calculatedBitRate() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (m_bitRate != 0)
        return m_bitRate;
    if (m_packetDuration != 0 && m_processedPacketsCount > 50)
        return double(m_processedPacketsSizeTotal / m_processedPacketsCount) * 8 / m_packetDuration;
    return 0;
}

double musicplayengine::duration() const
{
    const double rate = calculatedBitRate();
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (rate == 0 || m_fileLength == 0)
        return 0;
    return (m_fileLength - m_dataOffset) / (rate * 0.125);
}

void musicplayengine::seekToTime(double seconds)
{
    m_requestedSeekTime = seconds;
    m_seekWasRequested = true;
    m_bNeedProgress = false;
    m_buffersUsedAssitant = 0;
    {
        // The network thread carries the seek out; it may be waiting for something to do.
        std::lock_guard<std::recursive_mutex> l(m_lock);
    }
    m_stateChanged.notify_all();
}

void musicplayengine::internalSeekToTime()
{
    g_seekHook(SeekStep::Taken, m_requestedSeekTime);
    int failure = 0;
    bool moved;
    double seconds;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // The request is taken under the lock: from here on the pending parser seek keeps the
        // old position's packets out. Taken after the lock was left, packets of the new position
        // parsed meanwhile were dropped as old ones, and the song ended with nothing queued.
        m_seekWasRequested = false;
        seconds = m_requestedSeekTime;
        moved = seekLocked(seconds, failure);
    }
    // The decode thread holds the end of the data while a seek is asked for: carried out or not,
    // it looks again.
    {
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        m_fileBufferReadyCondition.notify_all();
    }
    if (moved)
        g_seekHook(SeekStep::CarriedOut, seconds);
    if (failure)
        failWithErrorCode(failure);
}

// Moves the stream to seconds: the queue is emptied and the parser is sent there. False when the
// seek is ignored or failed (failure).
bool musicplayengine::seekLocked(double seconds, int& failure)
{
    const double songDuration = m_musicDuration;
    if (m_bitRate == 0 || m_fileLength <= 0 || songDuration <= 0) {
        qCInfo(lcPlayback, "seek to %.2f s ignored: the song's length is not known yet", seconds);
        return false;
    }
    const int target = int(m_dataOffset + seconds / songDuration * (m_fileLength - m_dataOffset));
    {
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        if (!m_listenBuffer.isNewPosValide(target)) {
            qCInfo(lcPlayback, "seek to %.2f s ignored: byte %d has not been received", seconds, target);
            return false; // only received bytes can be sought to
        }
    }
    // A song whose end has been announced is over: the next one is on its way.
    if (runLoopShouldExit()) {
        qCInfo(lcPlayback, "seek to %.2f s ignored: the song has ended", seconds);
        return false;
    }
    // A paused song that is moved stays paused: its queue is filled at the new place and waits
    // for play (a second seek before the first settled, its data waited for or its end being
    // queued, keeps the first one's word).
    m_pausedAtSeek =
        m_state == AS_PAUSED || (m_pausedAtSeek && (m_state == AS_WAITING_FOR_DATA || m_state == AS_FLUSHING_EOF));
    m_endQueued = false;
    setStateAndReason(AS_STOPPING, AS_STOPPING_TEMPORARILY);
    if (m_audioQueue) {
        m_err = m_audioQueue->stop(true);
        if (!m_err)
            m_err = m_audioQueue->flush();
    }
    if (m_err) {
        failure = AS_AUDIO_QUEUE_STOP_FAILED;
        return false;
    }
    {
        std::lock_guard<std::mutex> q(m_queueBuffersMutex);
        setState(AS_WAITING_FOR_DATA);
        // Filling goes on in the buffer at hand, which is free: going back to buffer 0 would
        // refill (and count twice) a buffer the queue may still be playing.
        m_bytesFilled = 0;
        m_packetsFilled = 0;
        m_discontinuous = true;
        m_queueBufferReadyCondition.notify_all();
    }
    m_seekByteOffset = target;
    const qint64 limit = qint64(m_fileLength) - 2 * qint64(m_packetBufferSize);
    if (limit > 0 && m_seekByteOffset > limit)
        m_seekByteOffset = int(limit);
    m_seekTime = seconds;
    m_lastProgress = seconds;
    // The parser finds the packet at that time itself, on the decode thread (woken by the caller).
    m_parserSeekTime = seconds;
    m_parserSeekPending = true;
    m_isCaching = false;
    return true;
}

// Starts the queue once the stream has waited for data: state 4 until the queue reports that it
// runs. State 2 takes its place in line before the lock is left, and the caller posts it after:
// the queue's listener, which announces the first sound, waits for the lock, so the two arrive in
// order. The failure code, or 0.
int musicplayengine::startQueueLocked()
{
    if (std::exchange(m_pausedAtSeek, false)) {
        // Play (pause's toggle) starts the queue from here.
        setState(AS_PAUSED);
        m_playerMgr->changeStateInLine(PlayStatePaused);
        return 0;
    }
    setState(AS_WAITING_FOR_QUEUE_TO_START);
    if (UserHandle::userHandle()->isUserPausePlay())
        return 0;
    m_err = m_audioQueue->start();
    m_playerMgr->changeStateInLine(PlayStatePlaying);
    return m_err ? AS_AUDIO_QUEUE_START_FAILED : 0;
}

// Starts (or resumes) the queue and counts the stream as playing, or, when the end of the data is
// queued, as stopping after it; the failure code, or 0.
int musicplayengine::startPlayingLocked()
{
    if (m_audioQueue)
        m_err = m_audioQueue->start();
    if (m_err)
        return AS_AUDIO_QUEUE_START_FAILED;
    if (m_endQueued && m_audioQueue)
        return stopAfterQueueLocked() ? AS_AUDIO_QUEUE_STOP_FAILED : 0;
    setState(AS_PLAYING);
    return 0;
}

bool musicplayengine::soundsLocked() const
{
    return m_state == AS_PLAYING || (m_state == AS_STOPPING && m_stopReason == AS_STOPPING_EOF);
}

// Pauses the queue of a song that sounds. One that plays out the end of its data holds its stop
// while paused; but one that had played its last sound already has stopped, and its end is
// announced: that song is over, not paused. The queue's answer, 0 when it paused.
int musicplayengine::pauseQueueLocked()
{
    const bool ending = m_state == AS_STOPPING;
    if (m_audioQueue)
        m_err = m_audioQueue->pause();
    if (!m_err && (!ending || !m_audioQueue || m_audioQueue->isRunning()))
        setState(AS_PAUSED);
    return m_err;
}

void musicplayengine::pause()
{
    int failure = 0;
    bool post2 = false;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        const int st = m_state;
        bool full;
        {
            std::lock_guard<std::mutex> q(m_queueBuffersMutex);
            full = m_buffersUsed == kNumAQBufs || m_packetsQueued >= kQueuedPackets;
        }
        if (soundsLocked()) {
            if (pauseQueueLocked())
                failure = AS_AUDIO_QUEUE_PAUSE_FAILED;
        } else if (st == AS_PAUSED || ((st == AS_BUFFERING || st == AS_WAITING_FOR_QUEUE_TO_START) && full)) {
            failure = startPlayingLocked();
            post2 = !failure;
        }
    }
    if (failure)
        failWithErrorCode(failure);
    if (post2)
        m_playerMgr->changeStateNotify(PlayStatePlaying);
}
