// The network side of an online stream: the request, the network thread and its read events.
#include "playback/musicplayengine.h"

#include "foundation/HttpHeadReader.h"
#include "platform/Clock.h"
#include "platform/HeldLock.h"
#include "platform/MainThread.h"
#include "playback/AudioFileStream.h"
#include "playback/EngineStatistics.h"
#include "playback/HttpReadStream.h"
#include "playback/ListenCache.h"
#include "playback/PlayManager.h"
#include "playback/PlaybackLog.h"
#include "playback/PreCache.h"
#include "settings/SettingsLog.h"
#include "settings/httpthread.h"
#include "statistic/RealtimeMonitor.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {
// While the song downloads, the network loop looks at stops, seeks and the queue this often.
constexpr int kNetworkSliceMs = 50;
constexpr int kIdleLookMs = 1000;
// The monitor's event of the online stream: 0 ran dry, 1 ended.
constexpr int kStreamEvent = 24;
std::atomic<int> g_resumePauseMs{musicplayengine::kResumePauseMs};

// The pause before the n-th resume in a row that brings nothing: none before the first (a cut
// connection is mostly had again at once), then the base pause doubling.
qint64 resumePauseMs(int attempt) { return attempt <= 1 ? 0 : qint64(g_resumePauseMs) << std::min(attempt - 2, 16); }
} // namespace

void musicplayengine::setResumePause(int ms) { g_resumePauseMs = ms > 0 ? ms : kResumePauseMs; }

void musicplayengine::start()
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (m_state == AS_PAUSED) {
        pause();
        return;
    }
    if (m_state != AS_INITIALIZED)
        return;
    setState(AS_STARTING_FILE_THREAD);
    joinNetworkThread(); // the last stream's thread has cleaned up already
    m_networkRunning = true;
    m_internalThread = std::thread([this] {
        const platform::HeldLock joined("the engine's network thread, which the main thread joins");
        startInternal();
    });
}

void musicplayengine::startInternal()
{
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (m_state != AS_STARTING_FILE_THREAD) {
            setState(AS_INITIALIZED);
            m_networkRunning = false;
            return;
        }
    }
    // The decode thread starts while the request is on its way: it waits for the parser, which
    // the first bytes open. Started on their arrival instead, a new thread on a busy machine
    // waits for a processor after them, before the first sound.
    startDecodeThread();
    const bool opened = openReadStream();
    bool playNext = false;
    if (opened) {
        if (m_curReceiveLength < 1)
            m_playerMgr->changeStateNotify(PlayStateBufferBegins);
        for (;;) {
            if (isOnlineStop())
                break;
            if (letFailedStreamGo()) {
                if (!waitForStopAfterFailure())
                    break;
                continue;
            }
            HttpReadStream* stream;
            {
                std::lock_guard<std::recursive_mutex> l(m_lock);
                stream = m_stream.get();
            }
            bool complete;
            {
                std::lock_guard<std::recursive_mutex> l(m_lock);
                complete = m_isStreamReadCompleted;
            }
            bool refetching;
            {
                std::lock_guard<std::recursive_mutex> l(m_lock);
                refetching = m_refetchPending;
            }
            bool ran = stream != nullptr;
            if (ran && refetching)
                waitForRoom();
            else if (ran && !complete)
                ran = stream->runFor(kNetworkSliceMs);
            else if (ran)
                waitForStreamWork();
            if (resumeIfScheduled())
                ran = true;
            keepWhenHeard(false);
            if (m_seekWasRequested) {
                internalSeekToTime();
                m_bNeedProgress = true;
            }
            bool starving;
            {
                std::lock_guard<std::mutex> q(m_queueBuffersMutex);
                starving = m_buffersUsed == 0 && m_state == AS_PLAYING;
            }
            {
                std::lock_guard<std::recursive_mutex> l(m_lock);
                complete = m_isStreamReadCompleted;
            }
            if (starving && !complete) {
                int err = 0;
                {
                    std::lock_guard<std::recursive_mutex> l(m_lock);
                    if (m_audioQueue)
                        m_err = m_audioQueue->pause();
                    err = m_err;
                    if (!err)
                        setState(AS_BUFFERING);
                }
                if (err) {
                    playNext = failWithErrorCode(AS_AUDIO_QUEUE_PAUSE_FAILED);
                    break;
                }
                m_playerMgr->changeStateNotify(PlayStateBufferBegins);
                RealtimeMonitor::report(kStreamEvent, 0, 0);
                EngineStatistics::stoppedForBuffering(curPlayMusicURL());
            } else if (starving && complete && m_musicDuration <= progress()) {
                std::lock_guard<std::recursive_mutex> l(m_lock);
                m_isStreamReadCompleted = false;
                playNext = true;
                break;
            }
            if (!ran || runLoopShouldExit())
                break;
        }
        RealtimeMonitor::report(kStreamEvent, 1, 0);
        reportOnlineSongPlayed();
    }
    keepWhenHeard(true);
    makeDecodeProcExist();
    zeroOnlineParam(playNext);
    m_networkRunning = false;
    if (playNext)
        m_playerMgr->changeStateNotify(PlayStateSongOver);
}

// Read before the stream's parameters are cleared, which zeroes the last position.
void musicplayengine::reportOnlineSongPlayed()
{
    const SongInfoPtr song = curPlaySongInfo();
    EngineStatistics::onlineSongPlayed(song ? song->fromPageID() : 0, int(lastProgress()));
}

// A failed stream takes no further byte: its transfer is closed and the song's bytes (memory and
// file) are let go at once, not when the stream is stopped. The stream keeps its state and error
// until then. True while the stream has failed.
bool musicplayengine::letFailedStreamGo()
{
    std::unique_ptr<HttpReadStream> transfer;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (m_errorCode == AS_NO_ERROR)
            return false;
        transfer = std::move(m_stream);
        m_resumePending = false;
        m_refetchPending = false;
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        m_listenBuffer.resetWithCapacity(0);
        m_fileBufferReadyCondition.notify_all();
    }
    return true;
}

// False once the stream is to end: it was stopped, or its queue's stop has come through.
bool musicplayengine::waitForStopAfterFailure()
{
    std::unique_lock<std::recursive_mutex> l(m_lock);
    const auto over = [this] { return m_bOnelineStop || runLoopShouldExit(); };
    m_stateChanged.wait_for(l, std::chrono::milliseconds(kIdleLookMs), over);
    return !over();
}

void musicplayengine::startDecodeThread()
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (m_decodeState != 0)
        return;
    if (m_decodeThread.joinable())
        m_decodeThread.join();
    m_decodeState = 1;
    m_decodeThread = std::thread([this] {
        const platform::HeldLock joined("the engine's decode thread, which the main thread joins");
        decodeProc();
    });
}

// Once the whole song has arrived nothing more comes from the network: the loop sleeps until a
// stop, a seek or the end of the stream. It looks at the queue once a second only while the
// queue holds no buffer: the last buffer the queue hands back wakes it (handleBufferComplete),
// so a song that plays on costs this thread no wake-up.
void musicplayengine::waitForStreamWork()
{
    std::unique_lock<std::recursive_mutex> l(m_lock);
    const auto due = [this] {
        return m_bOnelineStop || m_seekWasRequested || runLoopShouldExit() || m_errorCode != AS_NO_ERROR
            || (m_receivedWhole && !m_bFirstPlayingNotify);
    };
    if (queueHoldsBuffers())
        m_stateChanged.wait(l, [&] { return due() || !queueHoldsBuffers(); });
    else
        m_stateChanged.wait_for(l, std::chrono::milliseconds(kIdleLookMs), due);
}

// The stream is not read while the song's window waits for room: its bytes would be dropped.
void musicplayengine::waitForRoom()
{
    std::unique_lock<std::recursive_mutex> l(m_lock);
    m_stateChanged.wait_for(l, std::chrono::milliseconds(kNetworkSliceMs), [this] {
        return m_bOnelineStop || m_seekWasRequested || runLoopShouldExit() || m_errorCode != AS_NO_ERROR;
    });
}

bool musicplayengine::queueHoldsBuffers()
{
    std::lock_guard<std::mutex> q(m_queueBuffersMutex);
    return m_buffersUsed > 0;
}

bool musicplayengine::openReadStream(bool resuming)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    QList<HttpReadStream::Header> headers;
    if (m_fileLength > 0 && m_resumeFrom > 0) {
        headers.append({"Range", QStringLiteral("bytes=%1-%2").arg(m_resumeFrom).arg(m_fileLength).toUtf8()});
        m_discontinuous = true;
    }
    headers.append({"MX-Proxy-UNI", proxyUniHeaderValue().toUtf8()});
    auto stream = std::make_unique<HttpReadStream>(m_url, headers);
    if (!stream->setShouldAutoredirect(true))
        return false;
    // Every stream reads its own response's header fields.
    m_httpHeaders.clear();
    m_hasHttpHeaders = false;
    m_skipBytes = 0;
    if (!resuming)
        setState(AS_WAITING_FOR_DATA);
    stream->setClient([this](HttpReadStream* s, HttpReadStream::Event e, const char* bytes, int length) {
        handleReadFromStream(s, e, bytes, length);
    });
    if (!stream->open())
        return false;
    m_stream = std::move(stream);
    return true;
}

void musicplayengine::handleReadFromStream(HttpReadStream* stream, int event, const char* bytes, int length)
{
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (stream != m_stream.get() || m_refetchPending)
            return;
    }
    switch (event) {
    case HttpReadStream::ErrorOccurred: takeBrokenOffStream(stream); return;
    case HttpReadStream::EndEncountered: {
        if (endsShortOfTheSong()) {
            takeBrokenOffStream(stream);
            return;
        }
        int held;
        {
            std::lock_guard<std::recursive_mutex> l(m_lock);
            m_isStreamReadCompleted = true;
        }
        {
            std::lock_guard<std::mutex> f(m_fileBufferMutex);
            held = m_listenBuffer.bufferedLength();
            m_fileBufferReadyCondition.notify_all();
        }
        if (held < kTooShortToPlay) {
            threadToPlayNext();
            return;
        }
        m_receivedWhole = true; // kept once its first sound is heard (keepWhenHeard)
        return;
    }
    case HttpReadStream::HasBytesAvailable: handleBytes(bytes, length); return;
    default: return;
    }
}

void musicplayengine::takeBrokenOffStream(HttpReadStream* stream)
{
    if (scheduleResume())
        return;
    if (!playWhatArrived(stream->statusCode())) {
        noteBrokenOff(stream->statusCode());
        failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND, "the stream broke off and is not asked again");
    }
}

// An answer can end within its own length and still short of the song's: a resumed range
// answered with fewer bytes than asked, or a pre-cached start whose rest comes short. Taken as
// the song's end, the decode thread waited for the missing bytes without end and the song stood
// still, showing itself playing, with no next song.
bool musicplayengine::endsShortOfTheSong()
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    int held;
    int total;
    {
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        held = m_listenBuffer.bufferedLength();
        total = m_listenBuffer.bufferTotalLength();
    }
    if (total <= 0 || held >= total)
        return false;
    qCWarning(lcPlayback, "stream %s ended at byte %d of the song's %d", qPrintable(loggableUrl(m_url)), held, total);
    return true;
}

// The song received whole goes to the listening cache, and the start of the next song is
// fetched, once its first sound has been announced (or its stream ends before that): on a
// loopback or fast network the whole song arrives at its start, where the check of its bytes,
// their write with its sync to the disk and the next request would hold up the first sound.
// The announcement is a state change, which wakes the network thread.
void musicplayengine::keepWhenHeard(bool ending)
{
    if (!m_receivedWhole || (!ending && m_bFirstPlayingNotify))
        return;
    m_receivedWhole = false;
    keepReceivedSong();
    // The network is free now: fetch the start of the next song.
    const SongInfoPtr song = curPlaySongInfo();
    platform::performOnMain([song] { PreCache::instance()->preCacheSong(song); }, false);
}

// A song received up to its announced length goes to the listening cache (when it is the song
// its hash names and decodes); one that ended before it is a broken download and is not kept.
void musicplayengine::keepReceivedSong()
{
    QByteArray whole;
    {
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        const int held = m_listenBuffer.bufferedLength();
        if (!m_listenBuffer.inMemory())
            qCInfo(lcPlayback, "song of %d bytes is too large to keep while listening", held);
        else if (m_fileLength > 0 && held == m_fileLength)
            whole = m_listenBuffer.data().left(held);
    }
    const SongInfoPtr song = curPlaySongInfo();
    if (whole.isEmpty() || !song)
        return;
    ListenCache::saveBuffToCacheFiles(song, whole);
}

namespace {
QByteArray headerValue(const QMap<QByteArray, QByteArray>& headers, const QByteArray& name)
{
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QByteArray();
}
} // namespace

// Runs on the network thread inside the stream's own event: the stream is replaced by the loop.
bool musicplayengine::scheduleResume()
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    int held;
    {
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        held = m_listenBuffer.bufferedLength();
    }
    if (isFinishing() || m_bOnelineStop || m_fileLength <= 0 || held <= 0 || held >= m_fileLength)
        return false;
    if (m_resumeAttempts > 0 && held - m_resumeRunFrom >= meaningfulGain(m_resumeRunFrom))
        m_resumeAttempts = 0; // the resumes since the count last started brought the song on
    if (m_resumeAttempts == 0)
        m_resumeRunFrom = held;
    if (m_resumeAttempts >= kMaxResumes) {
        qCWarning(lcPlayback, "stream cut at byte %d of %d again: given up", held, m_fileLength.load());
        return false;
    }
    ++m_resumeAttempts;
    m_resumeFrom = held;
    m_resumePending = true;
    const qint64 pause = resumePauseMs(m_resumeAttempts);
    m_resumeDueMs = platform::Clock::shared()->monotonicMs() + pause;
    qCInfo(lcPlayback, "stream cut at byte %d of %d: asked again from there in %lld ms", held, m_fileLength.load(),
           pause);
    return true;
}

// A run of resumes counts as progress, and the tries start over, once it has brought a second of
// the song's sound (at 128 kbit/s while its length is unknown), or half of what the song still
// lacks when that is less, so that its last bytes count too. Counting every byte as progress, a
// service that answered a few bytes at a time and cut again was asked once per few bytes; a
// stream cut often but bringing the song on keeps going. Under the engine lock.
int musicplayengine::meaningfulGain(int from) const
{
    const double seconds = m_musicDuration;
    const int secondOfSound = seconds > 0 ? int(m_fileLength / seconds) : kUnknownRateBytesPerSecond;
    return std::max(1, std::min(secondOfSound, (m_fileLength - from) / 2));
}

// The song ends short of its length: once it has, the screens say why (the service's error answer,
// else the network's failure), as an HTTP job's failure says it.
void musicplayengine::noteBrokenOff(int status)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_brokenOffMessage = status >= 300 ? httpthread::kServerError.arg(status) : httpthread::kTimedOut;
}

// A stream that brought bytes after a resume and then stops bringing any is not failed for the
// bytes it lacks: the song's data ends where it stopped, and what arrived plays to that end (the
// decode thread then ends the song as at any end of its data). Failing it dropped everything
// held but not yet heard, the whole song when it had arrived within the tries, for a few bytes
// short of its end. Nothing of it is kept in the listening cache, which holds only whole songs.
// False when the stream never went on after a cut, or holds too little to play: it fails.
bool musicplayengine::playWhatArrived(int status)
{
    int held;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (isFinishing() || m_bOnelineStop || m_resumeFrom <= 0 || !m_resumedWithGain)
            return false;
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        held = m_listenBuffer.bufferedLength();
        if (held < kTooShortToPlay)
            return false;
        m_listenBuffer.endAtReceived();
        m_isStreamReadCompleted = true;
        m_fileBufferReadyCondition.notify_all();
    }
    // More than a second of sound missing: more bytes than the song holds for each second.
    const int missing = m_fileLength - held;
    if (missing > m_fileLength / std::max(m_musicDuration.load(), 1.0))
        noteBrokenOff(status);
    qCWarning(lcPlayback, "stream %s ends at byte %d of %d: the song plays what arrived",
              qPrintable(loggableUrl(m_url)), held, m_fileLength.load());
    return true;
}

// The new request replaces the cut one under the engine lock, so that the decode thread never
// finds the song without a stream.
bool musicplayengine::resumeIfScheduled()
{
    std::unique_ptr<HttpReadStream> cut;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (!m_resumePending || platform::Clock::shared()->monotonicMs() < m_resumeDueMs)
            return false;
        if (m_refetchPending) {
            // A quarter of the window at least, so that a song is not asked for a piece at a time.
            std::lock_guard<std::mutex> f(m_fileBufferMutex);
            if (m_listenBuffer.roomLeft() < m_listenBuffer.memoryBound() / 4)
                return false;
        }
        m_refetchPending = false;
        m_resumePending = false;
        cut = std::move(m_stream);
        if (!openReadStream(true))
            qCWarning(lcPlayback, "stream %s could not be asked again", qPrintable(loggableUrl(m_url)));
    }
    cut.reset();
    bool failed;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        failed = !m_stream;
    }
    if (failed)
        failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND, "the cut stream could not be asked again");
    return true;
}

// The song's bytes from `from` on are asked for again once its window has room; what the current
// stream still brings is dropped. Under the engine lock.
void musicplayengine::refetchWhenRoom(int from)
{
    m_resumeFrom = from;
    m_curReceiveLength = from;
    m_resumeAttempts = 0; // asked for by the window, not for a cut
    m_refetchPending = true;
    m_resumePending = true;
    m_resumeDueMs = 0;
    qCDebug(lcPlayback, "stream %s: bytes from %d asked again once there is room", qPrintable(loggableUrl(m_url)), from);
}

// The answer's Content-Length is the song's length (the song tracker's size stands in only when
// it sends none). A length beyond what a stream may hold is refused before a byte is taken.
std::optional<int> musicplayengine::announcedSongLength(const QMap<QByteArray, QByteArray>& headers)
{
    const qint64 announced = HttpHeadReader::readContentLength(headerValue(headers, "Content-Length"));
    if (announced > kMaxSongBytes)
        return std::nullopt;
    // A length that is no count is unknown (0), as none at all.
    return announced > 0 ? int(announced) : 0;
}

bool musicplayengine::takeAnnouncedLength()
{
    const std::optional<int> announced = announcedSongLength(m_httpHeaders);
    if (!announced) {
        qCWarning(lcPlayback, "stream %s announces more bytes than a song may hold: refused",
                  qPrintable(loggableUrl(m_url)));
        return false;
    }
    const int total = *announced;
    m_fileLength = total;
    const SongInfoPtr song = curPlaySongInfo();
    m_announcedLength = total > 0 ? total : song ? qint64(song->fileSize()) : 0;
    {
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        m_listenBuffer.resetWithCapacity(total);
    }
    startDecodeThread();
    return true;
}

void musicplayengine::handleBytes(const char* bytes, int length)
{
    bool parserFailed = false;
    bool refused = false;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (!m_hasHttpHeaders) {
            m_httpHeaders = m_stream->responseHeaders();
            m_hasHttpHeaders = true;
            refused = m_resumeFrom > 0 ? !placeResumedBody() : !takeAnnouncedLength();
        }
        if (!m_audioFileStream && !refused)
            parserFailed = !openParser();
    }
    if (refused || parserFailed) {
        if (refused)
            failWithErrorCode(AS_AUDIO_DATA_NOT_FOUND, "the answer's head was refused");
        else
            failWithErrorCode(AS_FILE_STREAM_OPEN_FAILED, "the parser could not be opened");
        return;
    }
    int failure = AS_NO_ERROR;
    const char* site = nullptr;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // An answer that starts before the byte asked for repeats bytes already held.
        const int repeated = std::min(m_skipBytes, std::max(length, 0));
        m_skipBytes -= repeated;
        bytes += repeated;
        length -= repeated;
        if (isFinishing() || length <= 0 || m_refetchPending)
            return;
        if (m_resumeFrom > 0)
            m_resumedWithGain = true;
        const qint64 after = qint64(m_curReceiveLength) + length;
        if (after > kMaxSongBytes || (m_announcedLength > 0 && after > m_announcedLength)) {
            qCWarning(lcPlayback, "stream %s brings more than the %lld bytes announced: refused",
                      qPrintable(loggableUrl(m_url)), m_announcedLength > 0 ? m_announcedLength : kMaxSongBytes);
            failure = AS_AUDIO_DATA_NOT_FOUND;
            site = "the stream brought more bytes than announced";
        } else {
            bool held;
            bool window;
            int from;
            {
                std::lock_guard<std::mutex> f(m_fileBufferMutex);
                held = m_listenBuffer.appendData(bytes, length);
                window = m_listenBuffer.holdsWindow();
                from = m_listenBuffer.bufferedLength();
            }
            if (held) {
                {
                    std::lock_guard<std::mutex> f(m_fileBufferMutex);
                    m_fileBufferReadyCondition.notify_all();
                }
                m_curReceiveLength += length;
            } else if (window) {
                // Memory holds the song from where it is heard: the rest comes again as it plays.
                refetchWhenRoom(from);
            } else {
                // Dropping the piece would move every later byte of the song: the song stops.
                qCWarning(lcPlayback, "stream %s: bytes from %d could not be held (no room on the disk)",
                          qPrintable(loggableUrl(m_url)), m_curReceiveLength.load());
                failure = AS_AUDIO_STREAMER_FAILED;
                site = "the bytes could not be held";
            }
        }
    }
    if (failure != AS_NO_ERROR)
        failWithErrorCode(failure, site);
}

// A 206 goes on from the byte its Content-Range names, a 200 (the range ignored) from byte 0:
// what the song holds already is skipped. An answer that starts after it would leave a gap.
bool musicplayengine::placeResumedBody()
{
    qint64 start = 0;
    if (m_stream->statusCode() == 206) {
        const QByteArray range = headerValue(m_httpHeaders, "Content-Range").trimmed();
        start = HttpHeadReader::readContentRange(range).first;
        if (start < 0) {
            qCWarning(lcPlayback, "resumed stream: unreadable Content-Range \"%s\"", range.constData());
            return false;
        }
    }
    if (start > m_resumeFrom) {
        qCWarning(lcPlayback, "resumed stream starts at byte %lld, after the %d held", start, m_resumeFrom);
        return false;
    }
    m_skipBytes = int(m_resumeFrom - start);
    return true;
}

bool musicplayengine::openParser()
{
    const QString ext = QFileInfo(QUrl(m_url).path()).suffix();
    AudioFileStream::Source source;
    source.read = [this](char* d, int c) { return readForParser(d, c); };
    source.seek = [this](qint64 pos, bool wait) { return seekForParser(pos, wait); };
    source.size = [this] { return sizeForParser(); };
    m_audioFileStream = AudioFileStream::open(
        hintForFileExtension(ext), std::move(source), [this](AudioFileStream::Property p) { handlePropertyChange(p); },
        [this](const char* b, quint32 n, quint32 count, const AudioStreamPacketDescription* d) {
            handleAudioPackets(b, n, count, d);
        });
    return m_audioFileStream != nullptr;
}

void musicplayengine::zeroOnlineParam(bool keepHeaders)
{
    closeStreamObjects();
    EngineStatistics::searchPlayEnded(lastProgress());

    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (!keepHeaders) {
        m_httpHeaders.clear();
        m_hasHttpHeaders = false;
    }
    m_resumeFrom = 0;
    m_skipBytes = 0;
    m_resumeAttempts = 0;
    m_resumedWithGain = false;
    m_resumePending = false;
    m_refetchPending = false;
    m_bitRate = 0;
    m_dataOffset = 0;
    m_curReceiveLength = 0;
    m_fileLength = 0;
    m_announcedLength = 0;
    m_seekByteOffset = 0;
    m_processedPacketsCount = 0;
    m_processedPacketsSizeTotal = 0;
    m_seekTime = 0;
    m_requestedSeekTime = 0;
    m_sampleRate = 0;
    m_packetDuration = 0;
    m_lastProgress = 0;
    m_bytesFilled = 0;
    m_packetsFilled = 0;
    m_packetBufferSize = 0;
    m_fillBufferIndex = 0;
    m_errorCode = AS_NO_ERROR;
    m_asbd = AudioStreamBasicDescription();
    m_audioDataByteCount = 0;
    m_parserSeekPending = false;
    m_pausedAtSeek = false;
    m_endQueued = false;
    m_isCaching = false;
    {
        std::lock_guard<std::mutex> q(m_queueBuffersMutex);
        for (int i = 0; i < kNumAQBufs; ++i) {
            m_inuse[i] = false;
            m_bufferPackets[i] = 0;
            m_audioQueueBuffer[i] = nullptr;
        }
        m_packetsQueued = 0;
        m_buffersUsed = 0;
        m_buffersUsedAssitant = 0;
    }
    m_isStreamReadCompleted = false;
    {
        // The song's bytes go with its stream; the next song asks for its own.
        std::lock_guard<std::mutex> f(m_fileBufferMutex);
        m_listenBuffer.resetWithCapacity(0);
    }
    setState(AS_INITIALIZED);
}
