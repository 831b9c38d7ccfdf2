#include "playback/PlayEndRecorder.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "playback/DownloadProgress.h"
#include "playback/PlayEngine.h"
#include "playback/PlayState.h"
#include "settings/ConfigProtocol.h"
#include "statistic/MubixPlayEndAciton.h"
#include "statistic/UserActionMgr.h"

namespace {

double now() { return platform::Clock::shared()->nowSeconds(); }

// 1 repeat one, 3 random, 2 list loop.
qint32 playTypeOf(int playMode) { return playMode == 2 ? 1 : playMode == 1 ? 3 : playMode == 0 ? 2 : 0; }

} // namespace

void PlayEndRecorder::install() { platform::Singleton<PlayEndRecorder>::shared(); }

void PlayEndRecorder::uninstall() { platform::Singleton<PlayEndRecorder>::reset(); }

void PlayEndRecorder::songRequested()
{
    const auto recorder = platform::Singleton<PlayEndRecorder>::current();
    if (!recorder)
        return;
    recorder->sendPlayFinishLog(0);
    PlayEngine* engine = PlayEngine::instance();
    recorder->startSong(engine ? engine->curPlaySongInfo() : nullptr);
}

void PlayEndRecorder::startSong(const SongInfoPtr& song)
{
    std::lock_guard lock(m_lock);
    m_song = song;
    m_position = 0;
    m_startTime = song ? now() : 0;
    m_isSuccess = true;
}

PlayEndRecorder::PlayEndRecorder()
{
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("PALY_STATE"), this,
                        [this](const QString&, const QVariantMap& info) { playStateChange(info); });
    center->addObserver(QStringLiteral("PLAY_PROGRSS"), this,
                        [this](const QString&, const QVariantMap& info) { playProgress(info); });
}

PlayEndRecorder::~PlayEndRecorder() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void PlayEndRecorder::playProgress(const QVariantMap& info)
{
    const double position = info.value(QStringLiteral("CurDuration")).toDouble();
    std::lock_guard lock(m_lock);
    if (m_song && position >= 0)
        m_position = position;
}

void PlayEndRecorder::playStateChange(const QVariantMap& info)
{
    const int state = info.value(QStringLiteral("CurState")).toInt();
    switch (state) {
    case PlayStatePaused: sendPlayFinishLog(0); return;
    case PlayStateItemMissing:
    case PlayStateOpenFailed:
    case PlayStateNoURL:
    case PlayStateOnlineFailed: {
        std::lock_guard lock(m_lock);
        m_isSuccess = false;
        return;
    }
    case PlayStatePlaying:
    case PlayStateFirstSound: break;
    default: return;
    }
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr song = engine ? engine->curPlaySongInfo() : nullptr;
    {
        std::lock_guard lock(m_lock);
        if (m_song && song == m_song) {
            if (m_startTime == 0)
                m_startTime = now(); // resumed after a pause
            return;
        }
    }
    // A song that sounds without having been asked for through the engine's control.
    if (song)
        startSong(song);
}

void PlayEndRecorder::sendPlayFinishLog(quint32 errorCode)
{
    MubixPlayEndAciton record;
    {
        std::lock_guard lock(m_lock);
        if (!m_song || m_song->strFileHash().isEmpty() || m_startTime == 0)
            return;
        const SongInfo& song = *m_song;
        PlayEngine* engine = PlayEngine::instance();
        record.songHash = song.strFileHash();
        record.playType = playTypeOf(engine ? engine->playMode() : -1);
        record.palyTime = m_position == 0 && now() - m_startTime > 3 ? song.duration() : m_position;
        record.startTime = m_startTime;
        record.sourceFrom = song.fromPagePath();
        record.isSuccess = m_isSuccess;
        record.isFromOffLineFile = song.isOffLine();
        record.mediaType = 1;
        record.mediaTotalTime = song.duration();
        record.bitRate = song.bitrate();
        record.fileName = song.fileName();
        record.singerName = song.singerName();
        record.fileSize = qint32(song.fileSize());
        record.errorCode = errorCode;
        record.isPlayAndSave = ConfigProtocol::isSaveFileWhenBuffered();
        const auto download = DownloadProgress::instance();
        record.bufferTime = download->bufferTime();
        record.bufferTimes = download->bufferTimes();
        m_startTime = 0; // the clock restarts with the next play
    }
    UserActionMgr::shareInstance()->addUserActionRecord(record);
}
