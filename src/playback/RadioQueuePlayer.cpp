#include "playback/RadioQueuePlayer.h"

#include "foundation/MXCommonTools.h"
#include "onlinelist/IconDownloader.h"
#include "onlinelist/RadioData.h"
#include "platform/MainThread.h"
#include "playback/CasualSongListArray.h"
#include "playback/PlayEngine.h"
#include "playback/PlayMgr.h"
#include "playback/PlayOperators.h"
#include "playback/PlayQueueMgr.h"
#include "playback/RadioHistoryList.h"
#include "playback/StationAsks.h"

namespace {

// The station's list with the new songs at its end; start: where they begin.
CasualSongListPtr addToStationList(const QString& listName, const QList<SongInfoPtr>& newSongs, qint32& start)
{
    const auto registry = CasualSongListArray::casualSongListArray();
    const qint32 n = qint32(newSongs.size());
    CasualSongListPtr list = registry->songListForName(listName);
    if (!list) {
        list = std::make_shared<CasualSongList>();
        list->setSongListName(listName);
        list->addSongs(newSongs);
        list->setStartIndex(n);
        registry->addCasualSongList(list);
        start = 0;
        return list;
    }
    start = list->startIndex();
    list->addSongs(newSongs);
    list->setStartIndex(start + n);
    return list;
}

// The radio queue that plays the station takes its arrived icon: the queue's picture is the one
// the play-queue list shows, and it was taken when the queue was built, often before the icon.
void giveIconToPlayingStation(const RadioInfo& station)
{
    const auto mgr = PlayQueueMgr::playQueueMgr();
    if (mgr->queueType() != PlayQueueBase::TypeRadio)
        return;
    const auto queue = std::dynamic_pointer_cast<RadioSongPlayQueue>(mgr->curPlayQueue());
    const CasualSongListPtr list = queue ? queue->curRadioSongList() : nullptr;
    if (list && list->songListName() == QString::number(station.radioID))
        queue->setCurImage(station.radioIcon);
}

} // namespace

void RadioQueuePlayer::install()
{
    RadioData::setRadioPlayer(std::make_shared<RadioQueuePlayer>());
    IconDownloader::setRadioQueueCheck(
        [] { return PlayQueueMgr::playQueueMgr()->queueType() == PlayQueueBase::TypeRadio; });
    IconDownloader::setStationIconReceiver(giveIconToPlayingStation);
    PlayMgr::setCurrentRadioIdSource([] {
        const RadioInfoPtr radio = RadioData::radioData()->curRadio();
        return radio ? radio->radioID : -1;
    });
}

void RadioQueuePlayer::uninstall()
{
    RadioData::setRadioPlayer(nullptr);
    IconDownloader::setRadioQueueCheck(nullptr);
    IconDownloader::setStationIconReceiver(nullptr);
    PlayMgr::setCurrentRadioIdSource(nullptr);
}

void RadioQueuePlayer::buildRadioQueue(const QString& listName, const QList<SongInfoPtr>& newSongs, const QImage& icon,
                                       const QString& radioName)
{
    // The songs come while the play controls may still be asking for the song before them.
    StationAsks::waitForAsks();
    qint32 start = 0;
    const CasualSongListPtr list = addToStationList(listName, newSongs, start);
    const auto mgr = PlayQueueMgr::playQueueMgr();
    mgr->setEditMode(1);
    std::shared_ptr<RadioSongPlayQueue> queue;
    platform::performOnMain(
        [&] { queue = std::static_pointer_cast<RadioSongPlayQueue>(mgr->buildPlayQueue(PlayQueueBase::TypeRadio)); },
        true);
    queue->addSongs(list->songs());
    queue->setCurSongList(listName);
    queue->setCurPlayIndex(start);
    platform::performOnMain(
        [&] {
            queue->setCurImage(icon);
            queue->setCurRadioName(radioName);
        },
        true);
    // The engine streams the station's songs and knows its list.
    if (PlayEngine* engine = PlayEngine::instance()) {
        engine->setPlayOnline(true);
        engine->setCasualListName(listName);
    }
    std::lock_guard lock(m_lock);
    m_built.insert(listName, queue);
}

void RadioQueuePlayer::playFirstNewSong(const QString& listName, const SongInfoPtr& first)
{
    std::shared_ptr<RadioSongPlayQueue> queue;
    {
        std::lock_guard lock(m_lock);
        queue = m_built.take(listName);
    }
    if (!queue || !first)
        return;
    const auto history = RadioHistoryList::radioHistoryList();
    history->clearAllSongs();
    history->addSongs(queue->historySongs(first).value_or(QList<SongInfoPtr>()));
    PlayQueueMgr::playQueueMgr()->notifyQueueContentChanged();
    first->changeSongURLForListen();
    MXCommonTools::notifyShowCurrentSongTitle(first->fileName());
    // The song starts and the station's place moves to it in one turn of the main thread, where
    // the user asks for the next song: a next asked as this song starts comes after both, and the
    // station keeps the next song's place.
    const CasualSongListPtr list = queue->curRadioSongList();
    const qint32 place = queue->songInfoIndexForSongInfo(first);
    platform::performOnMain(
        [first, list, place] {
            playSong(first);
            if (list)
                list->setCurPlayIndex(place);
        },
        true);
}

void RadioQueuePlayer::playSong(const SongInfoPtr& song)
{
    if (PlayEngine* engine = PlayEngine::instance())
        engine->setMusicDuration(song->duration());
    if (song->songURL().isEmpty())
        PlayOperators::playNextOnlineFileByThread();
    else
        PlayOperators::playFileToMainThread(song, true);
}
