/*
 * Moves playback to a chosen station. start stops the engine, makes the station current and looks
 * up its song list by the station's number. With no further song ready it asks the source for more
 * and returns; otherwise it advances the list, fills the radio queue and the history from it, and
 * hands the song to a thread that renews its address and plays it.
 */
#include "screens/radio/RadioStationPlay.h"

#include "catalogue/RadioInfo.h"
#include "foundation/MXCommonTools.h"
#include "onlinelist/RadioData.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "playback/CasualSongListArray.h"
#include "playback/PlayEngine.h"
#include "playback/PlayFlags.h"
#include "playback/PlayOperators.h"
#include "playback/PlayQueueMgr.h"
#include "playback/RadioHistoryList.h"
#include "playback/RadioSongPlayQueue.h"


namespace {

// The song's address is renewed off the main thread; a song without one ends after a second.
void playThreadProc(const SongInfoPtr& song)
{
    if (!song)
        return;
    song->changeSongURLForListen();
    if (!song->songURL().isEmpty()) {
        if (PlayEngine* engine = PlayEngine::instance())
            engine->setMusicDuration(song->duration());
        PlayOperators::playFileToMainThread(song, true);
        return;
    }
    // Without an address the failure is announced first, and the next song is asked for after a
    // second's wait. The wait blocks only this thread.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("play_fail_info"),
                                                        {{QStringLiteral("object"), 0}});
    platform::Clock::shared()->sleepFor(1000);
    PlayOperators::playNextOnlineFileByThread();
}

} // namespace

void RadioStationPlay::toggle()
{
    if (PlayEngine* engine = PlayEngine::instance())
        engine->playOrPauseAudio();
}

void RadioStationPlay::start(const std::shared_ptr<RadioInfo>& station, const std::shared_ptr<RadioData>& source,
                             From from)
{
    g_isFirstPlayLocalMusic = false;
    g_isFirstClickPlaylMusic = true;
    if (!station || !source)
        return;
    // Must be tested before the play list type and the source's current station are set below, or
    // a first tap would look like a repeated one and merely toggle.
    if (from == From::HomeStrip && source->curRadio() == station && g_playListType == PlayListRadio) {
        toggle();
        return;
    }
    // The station's song is fetched and its address renewed first: the engine readies meanwhile.
    PlayEngine::songWithinReach();
    // The number as text is the key for the engine, the list lookup and the queue alike: station
    // 12 uses "12".
    const QString name = QString::number(station->radioID);
    g_playListType = PlayListRadio;
    PlayEngine* engine = PlayEngine::instance();
    if (engine) {
        engine->stopAudio();
        engine->setPlayOnline(true);
    }
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("play_mode_disable"));
    if (engine)
        engine->setCasualListName(name);
    source->setCurRadio(station);
    const auto mgr = PlayQueueMgr::playQueueMgr();
    const CasualSongListPtr list = CasualSongListArray::casualSongListArray()->songListForName(name);
    // The next index must lie below startIndex(). With startIndex() 5, a list at index 3 goes on
    // to song 4, while one at index 4 has to ask for more.
    if (!list || list->curPlayIndex() + 1 >= list->startIndex()) {
        source->requestCasualSongs();
        RadioHistoryList::radioHistoryList()->clearAllSongs();
        if (from == From::HomeStrip)
            mgr->notifyQueueContentChanged();
        return;
    }
    const qint32 index = list->curPlayIndex() + 1;
    const SongInfoPtr song = list->songInfoForIndex(index);
    // The position is stored in the list itself, so the next start of this station continues after
    // this song.
    list->setCurPlayIndex(index);
    mgr->setEditMode(1);
    // The cast is unchecked and relies on TypeRadio yielding a RadioSongPlayQueue.
    auto queue = std::static_pointer_cast<RadioSongPlayQueue>(mgr->buildPlayQueue(PlayQueueBase::TypeRadio));
    queue->addSongs(list->songs());
    queue->setCurSongList(name);
    queue->setCurPlayIndex(index);
    queue->setCurImage(station->radioIcon);
    // Station tiles compare this suffixed name with their own to decide whether to show the
    // playing mark.
    queue->setCurRadioName(station->name + QStringLiteral("电台"));
    const auto history = RadioHistoryList::radioHistoryList();
    history->clearAllSongs();
    history->addSongs(queue->historySongs(song).value_or(QList<SongInfoPtr>()));
    // Announced once the queue is filled, since observers read the station's name from it.
    mgr->notifyQueueContentChanged();
    if (song)
        MXCommonTools::notifyShowCurrentSongTitle(song->fileName());
    // The song is captured by value, so the thread keeps its own reference to it.
    platform::AppThreads::start([song] { playThreadProc(song); });
}
