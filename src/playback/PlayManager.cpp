#include "playback/PlayManager.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QVariantMap>

PlayManager::PlayManager(std::function<bool()> isPlayOnline)
    : m_isPlayOnline(std::move(isPlayOnline))
{
}

void PlayManager::changeStateNotify(int state)
{
    changeState(state);
    notifyNormalStateToMainThread();
}

void PlayManager::changeState(int state)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_preState = m_curState;
    m_curState = state;
}

void PlayManager::notifyNormalStateToMainThread()
{
    int cur, pre;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        cur = m_curState;
        pre = m_preState;
    }
    if (cur == PlayStateBufferProgress || cur == PlayStateRestored) {
        post(this, cur, pre);
        return;
    }
    const void* object = this;
    const bool onMain = platform::isMainThread();
    if (onMain && m_postsOnTheWay->load() == 0) {
        post(object, cur, pre);
        return;
    }
    // Changes reach the main thread's observers in the order they were made: one made there while
    // another thread's is still queued goes behind it, so the observers end with the state the
    // song is in (a pause just after the first sound is not overtaken by the first sound's post).
    // The post may run after the manager is gone: it carries only values and the shared count.
    const auto onTheWay = std::make_shared<OnTheWay>(m_postsOnTheWay);
    auto announce = [object, cur, pre, onTheWay] {
        onTheWay->arrive();
        post(object, cur, pre);
    };
    if (onMain) {
        platform::postToMain(std::move(announce));
        return;
    }
    const bool online = m_isPlayOnline && m_isPlayOnline();
    platform::performOnMain(std::move(announce), !online);
}

PlayManager::OnTheWay::OnTheWay(std::shared_ptr<std::atomic<int>> count)
    : m_count(std::move(count))
{
    ++*m_count;
}

PlayManager::OnTheWay::~OnTheWay() { arrive(); }

// Counted off once: when the post runs, or when it is dropped unrun (the application ending).
void PlayManager::OnTheWay::arrive()
{
    if (!m_arrived.exchange(true))
        --*m_count;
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
    playWithoutNotify();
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
