// Stream states, failures, stopping, and the pause controls built on them.
#include "playback/musicplayengine.h"

#include "playback/BackPlayRegisView.h"
#include "playback/PlayEndRecorder.h"
#include "playback/PlayManager.h"
#include "playback/PlaybackLog.h"

#include <QThread>

#include <chrono>

namespace {
// How long a stop waits for the network thread to clean up.
constexpr auto kStopWait = std::chrono::seconds(20);
} // namespace

void musicplayengine::setState(int state)
{
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_state = state;
        m_stateChanged.notify_all();
    }
    if (state == AS_PLAYING)
        kickProgress();
}

void musicplayengine::setStateAndReason(int state, int reason)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_stopReason = reason;
    setState(state);
}

int musicplayengine::errorCode() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_errorCode;
}

int musicplayengine::lastErrorCode() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_lastErrorCode;
}

QString musicplayengine::brokenOffMessage() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_brokenOffMessage;
}

bool musicplayengine::isFinishing() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return (m_errorCode != AS_NO_ERROR && m_state != AS_INITIALIZED)
        || ((m_state == AS_STOPPING || m_state == AS_STOPPED) && m_stopReason != AS_STOPPING_TEMPORARILY);
}

bool musicplayengine::runLoopShouldExit() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_state == AS_STOPPED && m_stopReason != AS_STOPPING_TEMPORARILY;
}

bool musicplayengine::isDecodeStop() const { return m_decodeState == 2; }

bool musicplayengine::isOnlineStop() const { return m_bOnelineStop; }

void musicplayengine::setOnlineStop(bool on)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_bOnelineStop = on;
    if (!on)
        return;
    enqueueBufferQuit();
    if (m_state != AS_INITIALIZED)
        setState(AS_PAUSED);
}

// Wakes a decode thread that waits for a free buffer; it sees the request to quit. The fill
// position is the engine lock's and is reset by the clean-up of the stream.
void musicplayengine::enqueueBufferQuit()
{
    std::lock_guard<std::mutex> q(m_queueBuffersMutex);
    m_queueBufferReadyCondition.notify_all();
}

bool musicplayengine::failWithErrorCode(int code, const char* site)
{
    bool notify = false, replay = false;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (m_errorCode != AS_NO_ERROR)
            return false; // only the first error of a stream counts
        m_errorCode = code;
        m_lastErrorCode = code;
        if (site)
            qCWarning(lcPlayback, "engine failure %d (%s): %s", code, site, qPrintable(stringForErrorCode(code)));
        else
            qCWarning(lcPlayback, "engine failure %d: %s", code, qPrintable(stringForErrorCode(code)));
        if (code == AS_AUDIO_BUFFER_TOO_SMALL) {
            m_playerBufSize = m_playerBufSize * 2;
            replay = true;
        } else {
            notify = true;
        }
        const int st = m_state;
        if (st == AS_PLAYING || st == AS_PAUSED || st == AS_BUFFERING) {
            setStateAndReason(AS_STOPPING, AS_STOPPING_ERROR);
            if (m_audioQueue) {
                m_err = m_audioQueue->stop(true);
                if (!m_err) {
                    notify = false; // the queue's end announces 6
                } else {
                    setState(AS_STOPPED);
                    notify = true;
                }
            }
        }
    }
    if (notify)
        m_playerMgr->changeStateNotify(PlayStateOnlineFailed);
    else if (replay)
        replayOnline();
    return notify;
}

// Asks the decode thread to end and waits for it. The thread is taken as it is asked, under the
// engine lock that starting one takes: as soon as it has ended, the network thread may start the
// next one (a stream's start, the song's answer), and that one, asked nothing, would hold this
// wait, and the stop, until its song was over.
void musicplayengine::makeDecodeProcExist()
{
    std::thread decoder;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        int running = 1;
        m_decodeState.compare_exchange_strong(running, 2);
        decoder = std::move(m_decodeThread);
    }
    // Asked here or by a stop on another thread; it leaves state 2 only as it ends, and no next
    // thread starts before.
    while (m_decodeState == 2) {
        {
            std::lock_guard<std::mutex> f(m_fileBufferMutex);
            m_fileBufferReadyCondition.notify_all();
        }
        enqueueBufferQuit();
        QThread::msleep(2);
    }
    if (decoder.joinable())
        decoder.join();
}

void musicplayengine::stop()
{
    makeDecodeProcExist();
    int failure = 0;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        setOnlineStop(true);
        const int st = m_state;
        if (m_audioQueue
            && (st == AS_PLAYING || st == AS_PAUSED || st == AS_BUFFERING || st == AS_WAITING_FOR_QUEUE_TO_START)) {
            setStateAndReason(AS_STOPPING, AS_STOPPING_USER_ACTION);
            m_err = m_audioQueue->stop(false);
            if (m_err)
                failure = AS_AUDIO_QUEUE_STOP_FAILED;
        } else if (st != AS_INITIALIZED) {
            setStateAndReason(AS_STOPPED, AS_STOPPING_USER_ACTION);
        }
        m_seekWasRequested = false;
        m_pausedAtSeek = false;
    }
    if (failure) {
        failWithErrorCode(failure);
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_bOnelineStop = false;
        return;
    }
    {
        std::unique_lock<std::recursive_mutex> l(m_lock);
        if (!m_networkRunning) {
            // No network thread is left to clean up (a state set while playing locally).
            if (m_state != AS_INITIALIZED)
                setState(AS_INITIALIZED);
        } else {
            m_stateChanged.wait_for(l, kStopWait, [this] { return m_state == AS_INITIALIZED; });
        }
    }
    // The network thread leaves its loop on the stop flag; it has ended before its objects go.
    joinNetworkThread();
    std::lock_guard<std::recursive_mutex> l(m_lock);
    m_bOnelineStop = false;
}

// Stops may come from several threads at once: each thread object is taken by one of them.
void musicplayengine::joinNetworkThread()
{
    std::thread network;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        network = std::move(m_internalThread);
    }
    if (!network.joinable())
        return;
    if (network.get_id() == std::this_thread::get_id())
        network.detach();
    else
        network.join();
}

QString musicplayengine::stringForErrorCode(int code)
{
    switch (code) {
    case AS_NO_ERROR: return QStringLiteral("No error.");
    case AS_NETWORK_CONNECTION_FAILED: return QStringLiteral("Network connection failed");
    case AS_FILE_STREAM_GET_PROPERTY_FAILED: return QStringLiteral("File stream get property failed.");
    case AS_FILE_STREAM_SEEK_FAILED: return QStringLiteral("File stream seek failed.");
    case AS_FILE_STREAM_PARSE_BYTES_FAILED: return QStringLiteral("Parse bytes failed.");
    case AS_FILE_STREAM_OPEN_FAILED: return QStringLiteral("Open audio file stream failed.");
    case AS_FILE_STREAM_CLOSE_FAILED: return QStringLiteral("Close audio file stream failed.");
    case AS_AUDIO_DATA_NOT_FOUND: return QStringLiteral("No audio data found.");
    case AS_AUDIO_QUEUE_CREATION_FAILED: return QStringLiteral("Audio queue creation failed.");
    case AS_AUDIO_QUEUE_BUFFER_ALLOCATION_FAILED: return QStringLiteral("Audio buffer allocation failed.");
    case AS_AUDIO_QUEUE_ENQUEUE_FAILED: return QStringLiteral("Queueing of audio buffer failed.");
    case AS_AUDIO_QUEUE_ADD_LISTENER_FAILED: return QStringLiteral("Audio queue add listener failed.");
    case AS_AUDIO_QUEUE_REMOVE_LISTENER_FAILED: return QStringLiteral("Audio queue remove listener failed.");
    case AS_AUDIO_QUEUE_START_FAILED: return QStringLiteral("Audio queue start failed.");
    case AS_AUDIO_QUEUE_PAUSE_FAILED:
    case AS_AUDIO_QUEUE_DISPOSE_FAILED: return QStringLiteral("Audio queue dispose failed.");
    case AS_AUDIO_QUEUE_BUFFER_MISMATCH: return QStringLiteral("Audio queue buffers don't match.");
    case AS_AUDIO_QUEUE_STOP_FAILED: return QStringLiteral("Audio queue sxtop failed.");
    case AS_AUDIO_QUEUE_FLUSH_FAILED: return QStringLiteral("Audio queue flush failed.");
    case AS_GET_AUDIO_TIME_FAILED: return QStringLiteral("Audio queue get current time failed.");
    case AS_AUDIO_BUFFER_TOO_SMALL: return QStringLiteral("Audio packets are larger than kAQDefaultBufSize.");
    default: return QStringLiteral("Audio playback failed");
    }
}

bool musicplayengine::isPlaying() const
{
    if (IsPlayOnline())
        return m_state == AS_PLAYING || m_state == AS_STOPPING;
    return m_playerMgr->isplaying();
}

bool musicplayengine::IsAudioNil() const { return !IsPlayOnline() && !m_playerMgr->holdsSong(); }

bool musicplayengine::isPaused() const
{
    if (IsPlayOnline())
        return m_state == AS_PAUSED;
    return !m_playerMgr->isplaying();
}

void musicplayengine::playAudio()
{
    if (IsPlayOnline())
        pause();
    else
        m_playerMgr->play();
    startProgressThread();
    // Remote controls reach what plays again, whoever took them meanwhile.
    BackPlayRegisView::initBackPlay();
}

// The song's play record is handed over before the pause: whoever hears of the pause finds the
// record of the play it ended.
void musicplayengine::pauseAudio()
{
    PlayEndRecorder::userPaused();
    if (!IsPlayOnline()) {
        m_playerMgr->pause();
        return;
    }
    pause();
    if (m_state == AS_PAUSED)
        m_playerMgr->changeStateNotify(PlayStatePaused);
    else if (m_state == AS_PLAYING)
        m_playerMgr->changeStateNotify(PlayStatePlaying);
}

void musicplayengine::playOrPauseAudio()
{
    if (isPlaying())
        pauseAudio();
    else
        playAudio();
}

void musicplayengine::pauseOnlineAudio()
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (soundsLocked())
        pauseQueueLocked();
}

void musicplayengine::playOnlineAudio()
{
    int failure;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        failure = startPlayingLocked();
    }
    if (failure)
        failWithErrorCode(failure);
}
