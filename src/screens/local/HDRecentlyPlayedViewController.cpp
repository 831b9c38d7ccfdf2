/*
 * Fills the table from the shared RecentPlayList and removes songs from it. Each removal posts a
 * change notification that this page also observes, so changes made here and elsewhere reach the
 * table by the same path through fillContent. Filling also weeds out songs that have left the
 * music folder.
 */
#include "screens/local/HDRecentlyPlayedViewController.h"

#include "commonview/HDEditSimpleTableView.h"
#include "library/ManageAllMusic.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayFlags.h"
#include "playback/RecentPlayList.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalTips.h"

namespace {

const QString kChanged = QStringLiteral("recent_play_list_change");

// A song of the music folder whose file has gone.
bool isGoneFromMusicFolder(const SongInfoPtr& song)
{
    // The prefix is tested first, so songs with any other kind of URL are kept without a lookup.
    return song->songURL().startsWith(QStringLiteral("ipod-library:"))
        && !ManageAllMusic::isiPodMusicExistByPath(song->songURL());
}

} // namespace

HDRecentlyPlayedViewController::HDRecentlyPlayedViewController(const QString& title)
    : LocalSongListPage(title)
{
    buildFrame(false);
}

void HDRecentlyPlayedViewController::viewDidLoad()
{
    LocalSongListPage::viewDidLoad();
    observePushSkip();
    observe(kChanged, [this](const QVariantMap&) { fillContent(); });
    observe(QStringLiteral("DOWNLOAD_INFO"), [this](const QVariantMap& info) {
        // A notification without a reason reads as 0 and is ignored, like the other values that
        // are not 5.
        if (info.value(QStringLiteral("DOWNLOAD_NOTIFY_REASON")).toInt() == 5 && table())
            table()->refreshNow();
    });
}

LocalSongListPage::Bars HDRecentlyPlayedViewController::bars() const
{
    return {{Edit, CleanList}, {PlayAll}, {SelectAll}, {Cancel, AddToList, RemoveFromList, Download, PlayLater}};
}

int HDRecentlyPlayedViewController::playListType() const { return PlayListRecentOrFavor; }

void HDRecentlyPlayedViewController::fillContent()
{
    const auto recent = RecentPlayList::ifLoaded();
    if (!recent) {
        // ifLoaded gave nothing, so this pass leaves the table as it is and hands over the call
        // that loads the list.
        fillOnceLoaded([] { RecentPlayList::recentPlayList(); });
        return;
    }
    HDEditSimpleTableView* t = table();
    t->removeAllCellInfo();
    t->beginAddCellInfo();
    bool removed = false;
    // mid returns a separate list, so delItem below can change the original while this loop runs.
    const QList<SongInfoPtr> songs = recent->songs().mid(0, RecentPlayList::kMaxSongs);
    for (const auto& song : songs) {
        if (isGoneFromMusicFolder(song)) {
            recent->delItem(song);
            removed = true;
            continue;
        }
        t->addCellInfo(song, song->musictitle());
    }
    t->endAddCellInfo();
    // Counted after the loop, so that a list whose songs were all dropped gets the placeholder.
    showRowsOrPlaceholder(recent->songCount() > 0);
    // The post comes back to fillContent through the observer. A pass that drops nothing does not
    // post, which is what ends the round.
    if (removed)
        platform::NotificationCenter::defaultCenter()->post(kChanged);
}

void HDRecentlyPlayedViewController::didClickRow(int row, const CellInfoPtr& selCellInfo)
{
    playRow(row, selCellInfo, false);
}

bool HDRecentlyPlayedViewController::handleHeadButton(PageHeadView* bar, ui::Button*, int type)
{
    switch (type) {
    case Download:
        downloadSelection(bar);
        return true;
    case RemoveFromList:
        if (!hasSelection()) {
            HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
            return true;
        }
        // The selection is read after this call, so it relies on the leave being queued rather
        // than done at once.
        leaveEditModeQueued(bar);
        removeSongs(selectedSongs());
        return true;
    case CleanList:
        // Clearing is a removal of every row: selecting all first lets it share the path of
        // RemoveFromList.
        table()->selectAll(true);
        removeSongs(selectedSongs());
        return true;
    default:
        return false;
    }
}

void HDRecentlyPlayedViewController::removeSongs(const QList<SongInfoPtr>& songs)
{
    const auto recent = RecentPlayList::recentPlayList();
    bool kept = true;
    // delItem stands on the left so that it runs for each song; with kept first, one failure would
    // short-circuit the rest.
    for (const auto& song : songs)
        kept = recent->delItem(song) && kept;
    platform::NotificationCenter::defaultCenter()->post(kChanged);
    fillContent();
    // The list shows what the library kept; a removal it could not keep is said.
    if (!kept)
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(LocalTips::kSongsNotRemoved);
}
