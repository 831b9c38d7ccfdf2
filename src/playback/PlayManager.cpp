#include "playback/PlayManager.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QVariantMap>

#include <utility>

PlayManager::PlayManager(std::function<bool()> isPlayOnline)
    : m_isPlayOnline(std::move(isPlayOnline))
{
}

void PlayManager::changeStateNotify(int state)
{
    if (postedAtOnce(state)) {
        int pre;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            pre = std::exchange(m_curState, state);
            m_preState = pre;
        }
        post(this, state, pre);
        return;
    }
    changeStateInLine(state);
    postChangesInLine();
}

void PlayManager::changeState(int state)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_preState = m_curState;
    m_curState = state;
}

void PlayManager::changeStateInLine(int state)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_preState = m_curState;
    m_curState = state;
    lineUpLocked();
}

void PlayManager::notifyNormalStateToMainThread()
{
    int cur, pre;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        cur = m_curState;
        pre = m_preState;
        if (!postedAtOnce(cur))
            lineUpLocked();
    }
    if (postedAtOnce(cur))
        post(this, cur, pre);
    else
        postChangesInLine();
}

bool PlayManager::postedAtOnce(int state) { return state == PlayStateBufferProgress || state == PlayStateRestored; }

// Under m_mutex, so that the line holds the changes in the order they were made.
void PlayManager::lineUpLocked()
{
    std::lock_guard<std::mutex> l(m_line->mutex);
    m_line->changes.emplace_back(m_curState, m_preState);
}

// On the main thread the line is posted at once, oldest first: a change of another thread still
// in line goes before the main thread's own, so the observers end with the state the song is in
// (a pause just after the first sound is not overtaken by the first sound's post). The call queued
// from another thread finds the line empty when the main thread got to it first.
void PlayManager::postChangesInLine()
{
    const std::shared_ptr<Line> line = m_line;
    const void* object = this;
    auto postAll = [line, object] { postLine(*line, object); };
    if (platform::isMainThread()) {
        postAll();
        return;
    }
    // A local song's changes are waited for, where the thread may wait for the main thread: a
    // job of AppThreads (a stop or a next song handed off a tap) posts them, in their line.
    const bool online = m_isPlayOnline && m_isPlayOnline();
    if (online)
        platform::performOnMain(std::move(postAll));
    else
        platform::performOnMainWaitingWhereAllowed(std::move(postAll));
}

// An observer may change the state as it hears of a change: its change is posted from within,
// after the ones before it.
void PlayManager::postLine(Line& line, const void* object)
{
    for (;;) {
        std::pair<int, int> change;
        {
            std::lock_guard<std::mutex> l(line.mutex);
            if (line.changes.empty())
                return;
            change = line.changes.front();
            line.changes.pop_front();
        }
        post(object, change.first, change.second);
    }
}

void PlayManager::notifyNormalState() { post(this, curPlayState(), prePlayState()); }

void PlayManager::post(const void* object, int cur, int pre)
{
    QVariantMap info;
    info.insert(QStringLiteral("CurState"), cur);
    info.insert(QStringLiteral("PreState"), pre);
    info.insert(QStringLiteral("object"), QVariant::fromValue(const_cast<void*>(object)));
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("PALY_STATE"), info);
}

void PlayManager::notifySpecialPlayInfo(int n)
{
    QVariantMap info;
    info.insert(QStringLiteral("object"), n);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("PALY_INFO"), info);
}

int PlayManager::curPlayState() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_curState;
}

int PlayManager::prePlayState() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_preState;
}

PlayManager::LocalPlayer PlayManager::localPlayer() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_local;
}

void PlayManager::playWithoutNotify()
{
    if (const auto play = localPlayer().play)
        play();
}

void PlayManager::pauseWithoutNotify()
{
    if (const auto pause = localPlayer().pause)
        pause();
}

void PlayManager::stopWithoutNotify()
{
    if (const auto stop = localPlayer().stop)
        stop();
}

void PlayManager::play()
{
    if (const auto play = localPlayer().play; play && !play())
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("nextmusic"));
    changeStateNotify(PlayStatePlaying);
}

void PlayManager::pause()
{
    pauseWithoutNotify();
    changeStateNotify(PlayStatePaused);
}

void PlayManager::stop()
{
    stopWithoutNotify();
    changeStateNotify(PlayStateStopped);
}

void PlayManager::setLocalPlayer(LocalPlayer player)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_local = std::move(player);
}

bool PlayManager::isplaying() const
{
    const auto query = localPlayer().isPlaying;
    return query && query();
}

bool PlayManager::holdsSong() const
{
    const auto query = localPlayer().holdsSong;
    return query && query();
}

double PlayManager::currentTime() const
{
    const auto query = localPlayer().currentTime;
    return query ? query() : 0;
}

bool PlayManager::setCurrentTime(double seconds)
{
    const auto seek = localPlayer().seek;
    return seek && seek(seconds);
}

bool PlayManager::canSeek() const
{
    const auto query = localPlayer().canSeek;
    return query && query();
}

void PlayManager::setVolume(float volume)
{
    if (const auto set = localPlayer().setVolume)
        set(volume);
}
