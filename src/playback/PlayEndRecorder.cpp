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
    recorder->startSong();
}

void PlayEndRecorder::userPaused()
{
    if (const auto recorder = platform::Singleton<PlayEndRecorder>::current())
        recorder->sendPlayFinishLog(0);
}

void PlayEndRecorder::startSong()
{
    std::lock_guard lock(m_lock);
    m_startTime = now();
    m_isSuccess = true;
}

PlayEndRecorder::PlayEndRecorder()
{
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("PALY_STATE"), this, [this](const QString&, const QVariantMap& info) { playStateChange(info); });
}

PlayEndRecorder::~PlayEndRecorder() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

// Only a local song that cannot be opened counts as failed; an online song that fails keeps its
// state, and its download figures tell how long it waited.
void PlayEndRecorder::playStateChange(const QVariantMap& info)
{
    const int state = info.value(QStringLiteral("CurState")).toInt();
    if (state != PlayStateItemMissing && state != PlayStateOpenFailed)
        return;
    std::lock_guard lock(m_lock);
    m_isSuccess = false;
}

void PlayEndRecorder::sendPlayFinishLog(quint32 errorCode)
{
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr current = engine ? engine->curPlaySongInfo() : nullptr;
    // A hash never given is null; one given empty (a song record without its hash) still counts.
    if (!current || current->strFileHash().isNull())
        return;
    const SongInfo& song = *current;
    MubixPlayEndAciton record;
    {
        std::lock_guard lock(m_lock);
        record.startTime = m_startTime;
        record.isSuccess = m_isSuccess;
    }
    // A song made current without a request (the queue of the last run, restored) has no play
    // of its own to record.
    if (record.startTime == 0)
        return;
    // A song left before it made a sound counts as heard whole once 3 s have passed.
    const double position = engine->currentTime();
    record.palyTime = position == 0 && now() - record.startTime > 3 ? song.duration() : position;
    record.songHash = song.strFileHash();
    record.playType = playTypeOf(engine->playMode());
    record.sourceFrom = song.fromPagePath();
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
    UserActionMgr::shareInstance()->addUserActionRecord(record);
}
