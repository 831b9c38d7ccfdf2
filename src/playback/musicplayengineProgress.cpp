// Play progress: a thread of the engine posts "PLAY_PROGRSS" from the main thread while a song
// plays, every 0.005 s, 1 s or 2 s as the screens ask.
#include "playback/musicplayengine.h"

#include "platform/HeldLock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteControlCenter.h"
#include "playback/PlayManager.h"

#include <QVariantMap>

void musicplayengine::startProgressThread()
{
    std::lock_guard<std::mutex> l(m_progressMutex);
    if (m_progressThread.joinable() || m_quitting)
        return;
    m_progressThread = std::thread([this] {
        const platform::HeldLock joined("the engine's progress thread, which the main thread joins");
        notifyPlayProgress();
        m_progressDone = true;
    });
}

quint64 musicplayengine::progressKicks()
{
    std::lock_guard<std::mutex> l(m_progressMutex);
    return m_progressKick;
}

// Sleeps on the engine's own clock of real time, or until a kick after the kicks counted; false
// when the engine goes away.
bool musicplayengine::progressSleep(double seconds, quint64 kick)
{
    std::unique_lock<std::mutex> l(m_progressMutex);
    m_progressWake.wait_for(l, std::chrono::microseconds(qint64(seconds * 1e6)),
                            [&] { return m_quitting || m_progressKick != kick; });
    return !m_quitting;
}

bool musicplayengine::isNeedNotifyProgress() const { return isPlaying() && m_bNeedProgress; }

void musicplayengine::notifyPlayProgress()
{
    for (;;) {
        // The kicks are counted before the look: a song that starts playing between the look and
        // the sleep ends the sleep, where its kick was lost and its first second went unposted (a
        // short song's every post).
        const quint64 kick = progressKicks();
        // A song that plays out its last buffers counts as playing, and its position goes on
        // (progress): the posts go on at the same pace to its end.
        if (!isNeedNotifyProgress()) {
            if (!progressSleep(1.0, kick))
                return;
            continue;
        }
        postProgress();
        if (!progressSleep(m_bNeedSendProgressRealTime ? 0.005 : m_bNeedSendProgressPerSec ? 1.0 : 2.0, kick))
            return;
    }
}

// Queued without waiting for the main thread, which may be joining this thread; an engine gone by
// the time the main thread comes to it posts nothing.
void musicplayengine::postProgress()
{
    if (m_progressPosted.exchange(true))
        return;
    platform::postToMain([this] {
        if (!isCurrent(this))
            return;
        m_progressPosted = false;
        postProgressWhilePlaying();
    });
}

// The progress thread's post. The main thread may come to it late: a song that has ended or
// stopped meanwhile posts nothing, rather than the 0 of a stream already cleared.
void musicplayengine::postProgressWhilePlaying()
{
    double position = 0;
    if (positionToPost(position, true))
        sendProgress(position, m_musicDuration);
}

void musicplayengine::setSendProgressRealTime(bool on)
{
    m_bNeedSendProgressRealTime = on;
    // A lyric view asking for the fast pace follows at once, not after the 1 s or 2 s sleep already begun.
    if (on)
        kickProgress();
}

// Sound has started: the progress thread need not sleep out its wait.
void musicplayengine::kickProgress()
{
    std::lock_guard<std::mutex> l(m_progressMutex);
    ++m_progressKick;
    m_progressWake.notify_all();
}

void musicplayengine::sendPlayProgress()
{
    double position = 0;
    positionToPost(position, false);
    sendProgress(position, m_musicDuration);
}

// Online the stream's position (the time asked for while a seek is pending), locally the
// player's. With onlyWhilePlaying, false when no song plays now: whether the stream plays and its
// position are read under one hold of the engine lock, which the stream's clean-up takes too.
bool musicplayengine::positionToPost(double& position, bool onlyWhilePlaying)
{
    if (!IsPlayOnline()) {
        if (onlyWhilePlaying && !isNeedNotifyProgress())
            return false;
        position = m_playerMgr->currentTime();
        return true;
    }
    int failure = 0;
    bool post;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        post = !onlyWhilePlaying || isNeedNotifyProgress();
        if (post)
            position = m_seekWasRequested ? double(m_requestedSeekTime) : progressLocked(failure);
    }
    if (failure)
        failWithErrorCode(failure);
    return post;
}

void musicplayengine::sendProgress(double cur, double total)
{
    QVariantMap info;
    info.insert(QStringLiteral("CurDuration"), cur);
    info.insert(QStringLiteral("TotalDuration"), total);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("PLAY_PROGRSS"), info);
}

double musicplayengine::audioCurrentTime() { return IsPlayOnline() ? progress() : m_playerMgr->currentTime(); }

void musicplayengine::setAudioCurTime(double seconds, bool tellRemoteControls)
{
    bool moved;
    if (IsPlayOnline()) {
        moved = canSeek();
        seekToTime(seconds);
    } else {
        moved = m_playerMgr->setCurrentTime(seconds);
    }
    sendPlayProgress();
    if (moved && tellRemoteControls)
        platform::RemoteControlCenter::defaultCenter()->announceSeek(seconds);
}

bool musicplayengine::canSeek() const
{
    if (m_musicDuration <= 0)
        return false;
    if (!IsPlayOnline())
        return m_playerMgr->canSeek();
    // Also while the song plays out the end of its data, to its last moment.
    const int st = m_state;
    return st == AS_PLAYING || st == AS_PAUSED || st == AS_BUFFERING
        || (st == AS_STOPPING && stopReason() == AS_STOPPING_EOF);
}

int musicplayengine::stopReason() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_stopReason;
}
