#include "playback/musicplayengine.h"

#include "foundation/NSStringMD5.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedInstance.h"
#include "playback/AudioFileStream.h"
#include "playback/FirstSongWarmUp.h"
#include "playback/HttpReadStream.h"
#include "playback/PlayManager.h"
#include "playback/QueueKeeper.h"

#include "foundation/StatisticInfo.h"
#include "settings/ConfigProtocol.h"
#include "settings/SharedConnections.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

#include <thread>

namespace {
using EngineInstance = platform::SharedInstance<musicplayengine, musicplayengine>;

QString randomDigits(int n)
{
    QString digits;
    for (int i = 0; i < n; ++i)
        digits.append(QChar(u'0' + QRandomGenerator::global()->generate() % 10));
    return digits;
}
} // namespace

std::shared_ptr<musicplayengine> musicplayengine::CreateSingleton() { return EngineInstance::get(); }

bool musicplayengine::isCurrent(const musicplayengine* engine)
{
    return engine && engine == EngineInstance::current().get();
}

void musicplayengine::destroySingleton()
{
    // The engine's destructor ends its threads, so it runs here rather than on a thread of its
    // own: callers hold the engine for one call at a time and let go soon. A thread of the
    // engine's (the play road, the progress) may be waiting for a call on the main thread while
    // the main thread waits here for it to let go: those calls (notices) are dropped meanwhile,
    // or the end of the application would wait for ever.
    platform::whileMainThreadClosed(&EngineInstance::destroy);
}

musicplayengine::musicplayengine()
    : m_playerMgr(std::make_unique<PlayManager>([this] { return IsPlayOnline(); }))
{
    // Timers of the engine fire on the main thread.
    if (QCoreApplication::instance())
        m_timerContext.moveToThread(QCoreApplication::instance()->thread());
}

musicplayengine::~musicplayengine()
{
    {
        std::lock_guard<std::mutex> l(m_progressMutex);
        m_quitting = true;
        m_progressWake.notify_all();
    }
    {
        std::lock_guard<std::mutex> l(m_nextSongPlayedLock);
        m_isNextSongPlayed = true; // a pending next-song timer does nothing
    }
    joinWorkers();
    stop();
    joinNetworkThread();
    // The connections kept for the next song close with the engine.
    SharedConnections::drop();
    if (m_progressThread.joinable()) {
        // The progress thread may wait for the main thread; keep the main loop turning.
        while (!m_progressDone) {
            if (platform::isMainThread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        m_progressThread.join();
    }
}

void musicplayengine::prepareForFirstSong()
{
    if (!m_firstSongPrepared.exchange(true))
        spawn([] { FirstSongWarmUp::run(); });
}

// Road steps run on threads of the engine, kept parked between requests; a step that waits (for
// the song tracker, say) does not hold up a newer request, which takes another thread.
void musicplayengine::spawn(std::function<void()> fn) { m_workers.run(std::move(fn)); }

void musicplayengine::joinWorkers()
{
    // A step may wait for the main thread; keep the main loop turning while they end.
    while (!m_workers.idle()) {
        if (platform::isMainThread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

SongInfoPtr musicplayengine::curPlaySongInfo() const
{
    std::lock_guard<std::mutex> l(m_curSongLock);
    return m_curPlaySongInfo;
}

void musicplayengine::setCurPlaySongInfo(const SongInfoPtr& song)
{
    {
        std::lock_guard<std::mutex> l(m_curSongLock);
        if (m_curPlaySongInfo == song)
            return;
        m_curPlaySongInfo = song;
    }
    // The stored queue names the song the engine holds.
    QueueKeeper::queueChanged();
}

QString musicplayengine::curPlayMusicURL() const
{
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    return m_curPlayMusicURL;
}

void musicplayengine::setCurPlayMusciURL(const QString& url)
{
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    m_curPlayMusicURL = url;
}

void musicplayengine::setSongNameToPlay(const QString& name)
{
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    m_songNameToPlay = name;
    m_hasSongNameToPlay = !name.isNull();
}

bool musicplayengine::isSongToPlay(const QString& name) const
{
    if (name.isNull())
        return true;
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    if (!m_hasSongNameToPlay)
        return true;
    return m_songNameToPlay == name || NSStringMD5::mxsquareBrackets(m_songNameToPlay) == name;
}

void musicplayengine::setCurSongTitle(const QString& title)
{
    if (title.isNull())
        return;
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    m_curSongTitle = title;
}

QString musicplayengine::curSongTitle() const
{
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    return m_curSongTitle;
}

void musicplayengine::setPlayMode(int mode)
{
    m_prePlayMode = m_playMode;
    m_playMode = mode;
}

void musicplayengine::setAudioSessionActivation(std::function<void()> activation)
{
    m_audioSessionActivation = std::move(activation);
}

void musicplayengine::activeAudioSessionOnUI()
{
    // A copy runs: the set-up installs the activation again while it runs.
    const std::function<void()> activation = m_audioSessionActivation;
    if (activation)
        activation();
}

void musicplayengine::setLocalPlayHandler(std::function<void(const SongInfoPtr&)> handler)
{
    std::lock_guard<std::mutex> l(m_fieldsMutex);
    m_localPlayHandler = std::move(handler);
}

void musicplayengine::stopCurPlay()
{
    if (IsPlayOnline())
        stop();
    else
        stopAudio();
}

void musicplayengine::stopAudio()
{
    justStopAudio();
    setCurPlayMusciURL(QString());
    setCurPlaySongInfo(nullptr);
}

void musicplayengine::justStopAudio()
{
    if (IsPlayOnline()) {
        stop();
        m_playerMgr->changeStateNotify(PlayStateStopped);
    } else {
        m_playerMgr->stop();
    }
}

void musicplayengine::stopLocalAudio()
{
    if (!IsPlayOnline())
        m_playerMgr->stop();
    setCurPlayMusciURL(QString());
    setCurPlaySongInfo(nullptr);
}

void musicplayengine::threadToPlayNext()
{
    {
        std::lock_guard<std::mutex> l(m_nextSongPlayedLock);
        m_isNextSongPlayed = false;
    }
    platform::Clock::shared()->schedule(5000, &m_timerContext, [this] {
        bool asked;
        {
            std::lock_guard<std::mutex> l(m_nextSongPlayedLock);
            asked = m_isNextSongPlayed;
        }
        if (!asked)
            m_playerMgr->changeStateNotify(PlayStateSongOver);
    });
}

void musicplayengine::playNextSong() { m_playerMgr->changeStateNotify(PlayStateSongOver); }

void musicplayengine::openPlaySong() { m_playerMgr->changeStateNotify(PlayStateRestored); }

bool musicplayengine::isSongPlayBegin() const
{
    const int cur = m_playerMgr->curPlayState();
    const int pre = m_playerMgr->prePlayState();
    return cur == PlayStateFirstSound
        || ((pre == PlayStateStopped || pre == PlayStateNone || pre == PlayStateSongStarts) && cur == PlayStatePlaying
            && !IsPlayOnline());
}

QString musicplayengine::proxyUniHeaderValue()
{
    QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower();
    if (requestId.size() >= 32)
        requestId = requestId.left(32);
    else
        requestId = randomDigits(32);
    const QString phone = ConfigProtocol::getPhone();
    const QString identity =
        QStringLiteral("union|0|%1|%2").arg(phone.isNull() ? QStringLiteral("(null)") : phone, StatisticInfo::udid());
    const QString salt = ConfigProtocol::secretText(QLatin1String(kProxySaltKey), QLatin1String(kProxyBuiltInSalt));
    return QStringLiteral("%1|%2|%3").arg(identity, NSStringMD5::md5(identity + salt), requestId);
}

quint32 musicplayengine::hintForFileExtension(const QString& ext)
{
    if (ext == QLatin1String("mp3"))
        return fourCC("MPG3");
    if (ext == QLatin1String("wav"))
        return fourCC("WAVE");
    if (ext == QLatin1String("aifc"))
        return fourCC("AIFC");
    if (ext == QLatin1String("aiff"))
        return fourCC("AIFF");
    if (ext == QLatin1String("m4a"))
        return fourCC("m4af");
    if (ext == QLatin1String("mp4"))
        return fourCC("mp4f");
    if (ext == QLatin1String("caf"))
        return fourCC("caff");
    return fourCC("adts");
}
