#include "playback/PlayManager.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QVariantMap>

PlayManager::PlayManager(std::function<bool()> isPlayOnline) : m_isPlayOnline(std::move(isPlayOnline)) {}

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
    if (cur == 15 || cur == 22) {
        post(this, cur, pre);
        return;
    }
    const bool online = m_isPlayOnline && m_isPlayOnline();
    // The post may run after the manager is gone: it carries only values.
    const void* object = this;
    platform::performOnMain([object, cur, pre] { post(object, cur, pre); }, !online);
}

void PlayManager::notifyNormalState()
{
    post(this, curPlayState(), prePlayState());
}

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

void PlayManager::play() { changeStateNotify(2); }
void PlayManager::pause() { changeStateNotify(4); }
void PlayManager::stop() { changeStateNotify(3); }

void PlayManager::setLocalPlayerQueries(std::function<bool()> isPlaying, std::function<double()> currentTime)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_localIsPlaying = std::move(isPlaying);
    m_localCurrentTime = std::move(currentTime);
}

bool PlayManager::isplaying() const
{
    std::function<bool()> query;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        query = m_localIsPlaying;
    }
    return query && query();
}

double PlayManager::currentTime() const
{
    std::function<double()> query;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        query = m_localCurrentTime;
    }
    return query ? query() : 0;
}
