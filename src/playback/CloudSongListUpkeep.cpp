/*
 * Hooks two functions into the cloud list controller, so that its edits are repeated on the shared
 * CloudMusicList.
 */
#include "playback/CloudSongListUpkeep.h"

#include "cloud/CloudMusicMenguData.h"
#include "foundation/MXCommonTools.h"
#include "library/SongInfo.h"
#include "playback/CloudMusicList.h"
#include "playback/PlayEngine.h"

namespace {

void addSongs(const QList<std::shared_ptr<SongInfo>>& songs)
{
    const auto list = CloudMusicList::cloudMusicList();
    for (const auto& song : songs)
        list->addSong(song);
}

// The play index steps back over the removed current song, so the next song is the one after it.
void removeSong(const QString& hash)
{
    const auto list = CloudMusicList::cloudMusicList();
    const qint32 index = list->songInfoIndexForHash(hash);
    PlayEngine* engine = PlayEngine::instance();
    const auto current = engine ? engine->curPlaySongInfo() : nullptr;
    // The index moves before the deletion: removing current song 3 sets it to 2, the old song 4
    // slides to 3, and stepping on by one finds it. For song 0 it becomes -1. Without an engine or
    // a current song, only the deletion happens.
    if (current && MXCommonTools::isHashEqual(current->strFileHash(), hash))
        list->setCurPlayIndex(index - 1);
    list->deleteSongAtIndex(index);
}

} // namespace

void CloudSongListUpkeep::install()
{
    CloudMusicMenguData::CloudMusicMenu()->editHooks([](CloudListHooks& hooks) {
        hooks.addToCloudSongList = addSongs;
        hooks.removeFromCloudSongList = removeSong;
    });
}
