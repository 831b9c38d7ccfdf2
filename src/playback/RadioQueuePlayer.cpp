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
    // The station's place moves before the song is asked for, as every play of the queue moves
    // it: set after, it came late for whoever asked the station meanwhile, and undid the place of
    // a next song asked for as this one started.
    if (const CasualSongListPtr list = queue->curRadioSongList())
        list->setCurPlayIndex(queue->songInfoIndexForSongInfo(first));
    playSong(first);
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
