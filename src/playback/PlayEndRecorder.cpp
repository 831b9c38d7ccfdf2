#include "playback/PlayEndRecorder.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "playback/PlayEngine.h"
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
    if (state == 1 || state == 4) {
        sendPlayFinishLog(0);
        if (state == 1) {
            std::lock_guard lock(m_lock);
            m_song.reset();
        }
        return;
    }
    if (state != 2 && state != 13)
        return;
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr song = engine ? engine->curPlaySongInfo() : nullptr;
    std::lock_guard lock(m_lock);
    if (song && song != m_song) {
        m_song = song;
        m_position = 0;
        m_startTime = now();
    } else if (m_song && m_startTime == 0) {
        m_startTime = now(); // resumed after a pause
    }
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
        record.isSuccess = true;
        record.isFromOffLineFile = song.isOffLine();
        record.mediaType = 1;
        record.mediaTotalTime = song.duration();
        record.bitRate = song.bitrate();
        record.fileName = song.fileName();
        record.singerName = song.singerName();
        record.fileSize = qint32(song.fileSize());
        record.errorCode = errorCode;
        record.isPlayAndSave = ConfigProtocol::isSaveFileWhenBuffered();
        m_startTime = 0; // the clock restarts with the next play
    }
    UserActionMgr::shareInstance()->addUserActionRecord(record);
}
