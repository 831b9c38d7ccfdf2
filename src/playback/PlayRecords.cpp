/*
 * Turns the engine's progress posts into at most one log post per marked song. The constructor
 * subscribes, each post brings a position, and the song's own flag decides whether a record is
 * still due. No state is kept here, so a change of song needs no resetting.
 */
#include "playback/PlayRecords.h"

#include "library/VoiceRate.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "playback/PlayEngine.h"

namespace {
constexpr double kLoggedAfterSeconds = 20.0;
}

std::shared_ptr<PlayRecords> PlayRecords::instance() { return platform::Singleton<PlayRecords>::shared(); }

void PlayRecords::reset() { platform::Singleton<PlayRecords>::reset(); }

PlayRecords::PlayRecords()
{
    // The callback captures this, so the observer must not outlive the object; the destructor
    // removes it by the same key.
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("PLAY_PROGRSS"), this, [this](const QString&, const QVariantMap& info) {
            playProgress(info.value(QStringLiteral("CurDuration")).toDouble());
        });
}

PlayRecords::~PlayRecords() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void PlayRecords::playProgress(double position)
{
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr song = engine ? engine->curPlaySongInfo() : nullptr;
    // The limit itself does not count: 20.0 posts nothing, 20.5 does.
    if (!song || song->hadSendPlayLog() || position <= kLoggedAfterSeconds)
        return;
    // Marked before the post, so that a progress post arriving while observers handle the record
    // does not send a second one.
    song->setHadSendPlayLog(true);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("send_play_log"),
                                                        {{QStringLiteral("object"), playLogRecord(song, position)}});
}

QVariantMap PlayRecords::playLogRecord(const SongInfoPtr& s, double position)
{
    const SongInfo& song = *s;
    // The position loses its fraction, so 20.9 is logged as 20; "stream" is 3 for an online song
    // and 1 otherwise.
    return {{QStringLiteral("hash"), song.strFileHash()},
            {QStringLiteral("fn"), song.fileName()},
            {QStringLiteral("bitrate"), int(song.bitrate())},
            {QStringLiteral("fb"), VoiceRate::getLevelWithBitRate(s)},
            {QStringLiteral("ext"), song.fileExt()},
            {QStringLiteral("size"), song.fileSize()},
            {QStringLiteral("flag"), 1},
            {QStringLiteral("source"), song.fromPagePath()},
            {QStringLiteral("pt"), int(position)},
            {QStringLiteral("stream"), song.isOnline() ? 3 : 1}};
}
