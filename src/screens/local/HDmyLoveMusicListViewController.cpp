#include "screens/local/HDmyLoveMusicListViewController.h"

#include "commonview/HDEditSimpleTableView.h"
#include "download/DownloadNotice.h"
#include "library/ManageAllMusic.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/MyFavorPlayList.h"
#include "playback/PlayFlags.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalTips.h"
#include "settings/OperationQueue.h"

#include <QPointer>

namespace {

const QString kFavouritesChanged = QStringLiteral("my_favor_list_change");

QString extensionOf(const QString& url) { return url.split(u'.').last(); }

} // namespace

HDmyLoveMusicListViewController::HDmyLoveMusicListViewController(const QString& title)
    : LocalSongListPage(title)
{
    buildFrame(false);
}

void HDmyLoveMusicListViewController::viewDidLoad()
{
    LocalSongListPage::viewDidLoad();
    observePushSkip();
    observe(kFavouritesChanged, [this](const QVariantMap&) { fillContent(); });
    observe(QStringLiteral("DOWNLOAD_INFO"), [this](const QVariantMap& info) {
        if (DownloadNotice::reason(info) != DownloadNotice::Finished)
            return;
        if (const DownTaskPtr task = DownloadNotice::task(info))
            refreshSongURL(task->songInfo());
        if (table())
            table()->refreshNow();
    });
    observe(QStringLiteral("music_read_finished_app_run"), [this](const QVariantMap&) { musicRecordReadFinished(); }, true);
}

void HDmyLoveMusicListViewController::musicRecordReadFinished() { fillContent(); }

LocalSongListPage::Bars HDmyLoveMusicListViewController::bars() const
{
    return {{Edit}, {PlayAll}, {SelectAll}, {Cancel, AddToList, RemoveFromList, Download, PlayLater}};
}

int HDmyLoveMusicListViewController::playListType() const { return PlayListRecentOrFavor; }

void HDmyLoveMusicListViewController::fillContent()
{
    const auto favourites = MyFavorPlayList::ifLoaded();
    if (!favourites) {
        fillOnceLoaded([] { MyFavorPlayList::myFavorPlayList(); });
        return;
    }
    HDEditSimpleTableView* t = table();
    t->removeAllCellInfo();
    t->beginAddCellInfo();
    for (qint32 i = 0; i < favourites->songCount();) {
        const SongInfoPtr song = favourites->songInfoForIndex(i);
        if (!song)
            break;
        if (song->songURL().startsWith(QStringLiteral("ipod-library:"))
            && !ManageAllMusic::isiPodMusicExistByPath(song->songURL())) {
            favourites->delFavorItem(song); // the next song moves into this index
            continue;
        }
        t->addCellInfo(song, song->musictitle());
        ++i;
    }
    t->endAddCellInfo();
    showRowsOrPlaceholder(!t->cellInfos().isEmpty());
}

void HDmyLoveMusicListViewController::didClickRow(int row, const CellInfoPtr& selCellInfo)
{
    playRow(row, selCellInfo, false);
}

bool HDmyLoveMusicListViewController::handleHeadButton(PageHeadView* bar, ui::Button*, int type)
{
    if (type == Download) {
        downloadSelection(bar);
        return true;
    }
    if (type != RemoveFromList)
        return false;
    if (!hasSelection()) {
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
        return true;
    }
    const QList<SongInfoPtr> songs = selectedSongs();
    QPointer<HDmyLoveMusicListViewController> self(this);
    OperationQueue::dispatchGlobal([songs, self] {
        const auto favourites = MyFavorPlayList::myFavorPlayList();
        favourites->beginChangeFavorItem();
        bool kept = true;
        for (const auto& song : songs)
            kept = favourites->delFavorItem(song) && kept;
        favourites->endChangeFavorItem();
        platform::performOnMain(
            [self, kept] {
                if (self)
                    self->fillContent();
                // The page shows what the library kept; a removal it could not keep is said.
                if (!kept)
                    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(LocalTips::kSongsNotRemoved);
            },
            true);
        platform::NotificationCenter::defaultCenter()->post(kFavouritesChanged);
    });
    leaveEditModeQueued(bar);
    return true;
}

void HDmyLoveMusicListViewController::refreshSongURL(const SongInfoPtr& downloaded)
{
    if (!downloaded || downloaded->songURL().isEmpty())
        return;
    for (const auto& favourite : MyFavorPlayList::myFavorPlayList()->songs()) {
        if (!favourite->isOnline() || favourite->songURL().isEmpty())
            continue;
        if (favourite->fileName() == downloaded->fileName() && favourite->strFileHash() == downloaded->strFileHash()
            && extensionOf(favourite->songURL()) == extensionOf(downloaded->songURL()))
            favourite->setSongURL(downloaded->songURL());
    }
}
