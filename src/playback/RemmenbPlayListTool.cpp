/*
 * Saves the play queue with its current song to the settings and brings it back. The stored record
 * has the song list at 0, the song at 1 and the index as text at 2; a record without a song ends
 * after the list. A fuller form with three more fields per song is used by storeRemmenbPlaySong
 * and playRemmenbPlaySong, the plain form by saveUserPlayList and playLastSongThreadProc. Apart
 * from that, the tool holds one remembered triple under m_lock, which beginInsertToPlist writes
 * out.
 */
#include "playback/RemmenbPlayListTool.h"

#include "foundation/MXCommonTools.h"
#include "platform/Singleton.h"
#include "playback/PlayEngine.h"
#include "playback/PlayFlags.h"
#include "playback/PlayQueueMgr.h"
#include "playback/QueueKeeper.h"
#include "settings/ConfigProtocol.h"

namespace {

QVariantMap dictionaryOf(const SongInfo& song, bool fuller)
{
    QVariantMap d = song.ToDiction();
    if (fuller) {
        d.insert(QStringLiteral("superMp3Size"), QString::number(song.superMp3Size()));
        // A null hash is left out; songFrom then reads the absent key back as a null string.
        if (!song.superMp3Hash().isNull())
            d.insert(QStringLiteral("superMp3Hash"), song.superMp3Hash());
        d.insert(QStringLiteral("fromPagePath"), song.fromPagePath());
    }
    return d;
}

QVariantList dictionariesOf(const QList<SongInfoPtr>& songs, bool fuller)
{
    QVariantList list;
    for (const auto& s : songs) {
        if (s)
            list.append(dictionaryOf(*s, fuller));
    }
    return list;
}

// Returns a new record even when the value holds no map, so callers get no null for a damaged
// entry.
SongInfoPtr songFrom(const QVariant& value, bool fuller)
{
    const QVariantMap d = value.toMap();
    auto song = std::make_shared<SongInfo>();
    song->initWithDiction(d);
    if (fuller) {
        // The size was stored as text. Read as a double, 3000000000 still fits quint32, and a
        // missing key gives 0.
        song->setSuperMp3Size(quint32(d.value(QStringLiteral("superMp3Size")).toString().toDouble()));
        song->setSuperMp3Hash(d.value(QStringLiteral("superMp3Hash")).toString());
        song->setFromPagePath(d.value(QStringLiteral("fromPagePath")).toString());
    }
    return song;
}

QList<SongInfoPtr> songsFrom(const QVariant& value, bool fuller)
{
    QList<SongInfoPtr> songs;
    for (const auto& d : value.toList())
        songs.append(songFrom(d, fuller));
    return songs;
}

} // namespace

std::shared_ptr<RemmenbPlayListTool> RemmenbPlayListTool::getRemmenbPlayListToolStance()
{
    return platform::Singleton<RemmenbPlayListTool>::shared();
}

void RemmenbPlayListTool::reset() { platform::Singleton<RemmenbPlayListTool>::reset(); }

void RemmenbPlayListTool::remmenbPlayListSong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs)
{
    // The unsigned comparison also turns down negative indexes: -1 becomes 4294967295.
    if (songs.isEmpty() || quint32(index) >= quint32(songs.size()))
        return;
    {
        QMutexLocker lock(&m_lock);
        m_playListArray = Remembered{songs, song, index};
    }
    // Called after m_lock is released, so the keeper's work does not run under it.
    QueueKeeper::queueChanged();
}

void RemmenbPlayListTool::addPlayMusicList()
{
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    PlayEngine* engine = PlayEngine::instance();
    const SongInfoPtr song = engine ? engine->curPlaySongInfo() : nullptr;
    // If one of these is missing, the triple remembered before stays as it is.
    if (queue && queue->songCount() > 0 && song)
        remmenbPlayListSong(queue->curPlayIndex(), song, queue->songs());
}

std::optional<RemmenbPlayListTool::Remembered> RemmenbPlayListTool::playListArray() const
{
    QMutexLocker lock(&m_lock);
    return m_playListArray;
}

void RemmenbPlayListTool::beginInsertToPlist()
{
    if (const auto r = playListArray())
        storeRemmenbPlaySong(r->index, r->song, r->songs);
}

void RemmenbPlayListTool::storeRemmenbPlaySong(qint32 index, const SongInfoPtr& song, const QList<SongInfoPtr>& songs)
{
    QVariantList record{dictionariesOf(songs, true)};
    if (song) {
        record.append(dictionaryOf(*song, true));
        record.append(QString::number(index));
    }
    ConfigProtocol::setUserPlayListAndSong(record);
}

void RemmenbPlayListTool::playRemmenbPlaySong(const QVariantList& stored)
{
    if (stored.size() < 3)
        return;
    const SongInfoPtr song = songFrom(stored.at(1), true);
    const QList<SongInfoPtr> songs = songsFrom(stored.at(0), true);
    qint32 index = stored.at(2).toString().toInt();
    const bool flagClear = !g_isFirstClickPlaylMusic;
    if (flagClear) {
        // An index beyond the list, such as 9 with 5 songs, opens the first song instead.
        if (index > songs.size() && !songs.isEmpty())
            MXCommonTools::addRemmenberPlayList(0, songs.first(), songs);
        else
            MXCommonTools::addRemmenberPlayList(index, song, songs);
    }
    const qint32 type = PlayQueueMgr::playQueueMgr()->queueType();
    const bool noNormalQueue = type == PlayQueueBase::TypeNone || type == PlayQueueBase::TypeRadio;
    // With g_isFirstClickPlaylMusic set nothing was opened above, and the triple is then
    // remembered only if the queue type is none or radio. A triple already remembered is kept.
    if (!songs.isEmpty() && song && (flagClear || noNormalQueue) && !playListArray())
        remmenbPlayListSong(index, song, songs);
}

void RemmenbPlayListTool::saveUserPlayList()
{
    // The queue keeper stores on a thread of its own, the background and the quit on the main
    // thread: two stores never cross, so the record built last is the one written last.
    static QMutex storing;
    QMutexLocker lock(&storing);
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    // A radio queue, or no queue, leaves the record stored earlier in place.
    if (!queue || queue->queueType() == PlayQueueBase::TypeRadio)
        return;
    QVariantList record{dictionariesOf(queue->songs(), false)};
    PlayEngine* engine = PlayEngine::instance();
    // Song and index are added together or not at all, since playLastSongThreadProc accepts a
    // record of exactly three items.
    if (const SongInfoPtr song = engine ? engine->curPlaySongInfo() : nullptr) {
        record.append(dictionaryOf(*song, false));
        record.append(QString::number(queue->curPlayIndex()));
    }
    ConfigProtocol::setUserPlayListAndSong(record);
}

void RemmenbPlayListTool::playLastSongThreadProc()
{
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    if (queue && queue->queueType() != PlayQueueBase::TypeRadio && queue->songCount() > 0)
        return;
    const QVariantList stored = ConfigProtocol::getUserPlayListAndSong().toList();
    if (stored.size() != 3)
        return;
    // toInt gives 0 for index text that is no number.
    MXCommonTools::addRemmenberPlayList(stored.at(2).toString().toInt(), songFrom(stored.at(1), false),
                                        songsFrom(stored.at(0), false));
}
