#include "screens/local/HDLocalMusicListViewController.h"

#include "commonview/HDLocalMusicListSimpTableView.h"
#include "commonview/HDdelectAlertView.h"
#include "download/DownloadNotice.h"
#include "foundation/MXCommonTools.h"
#include "library/AppSongLists.h"
#include "library/DeviceMusicLibrary.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "library/LibraryFlags.h"
#include "library/ManageAllMusic.h"
#include "library/iPodMusicData.h"
#include "platform/Clock.h"
#include "platform/FileLookup.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayFailedIpodItems.h"
#include "playback/PlayFlags.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalScreensLog.h"
#include "screens/local/LocalSongDeletion.h"
#include "settings/OperationQueue.h"

#include <QMutexLocker>
#include <QPointer>

HDLocalMusicListViewController::HDLocalMusicListViewController(const QString& title)
    : LocalSongListPage(title)
{
    buildFrame(true);
}

HDLocalMusicListViewController::~HDLocalMusicListViewController()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    hideDelectAlert();
}

HDLocalMusicListSimpTableView* HDLocalMusicListViewController::musicTable() const
{
    return static_cast<HDLocalMusicListSimpTableView*>(table());
}

HDEditSimpleTableView* HDLocalMusicListViewController::makeTable(const QRectF& frame)
{
    auto* t = new HDLocalMusicListSimpTableView(frame);
    t->setListType(true);
    return t;
}

LocalSongListPage::Bars HDLocalMusicListViewController::bars() const
{
    return {{Edit}, {PlayAll, Synchronize}, {SelectAll}, {Cancel, Delete, Separator, AddToList, Separator, PlayLater}};
}

int HDLocalMusicListViewController::playListType() const { return PlayListLocal; }

void HDLocalMusicListViewController::viewDidLoad()
{
    LocalSongListPage::viewDidLoad();
    registerNotify();
    QPointer<HDLocalMusicListViewController> self(this);
    platform::Clock::shared()->schedule(kImportCheckDelayMs, this, [self] {
        if (self)
            self->synIpodInBack();
    });
}

void HDLocalMusicListViewController::registerNotify()
{
    const auto center = platform::NotificationCenter::defaultCenter();
    QPointer<HDLocalMusicListViewController> self(this);
    const auto onMain = [self](void (HDLocalMusicListViewController::*step)(), bool wait) {
        return [self, step, wait](const QString&, const QVariantMap&) {
            platform::performOnMain(
                [self, step] {
                    if (self)
                        (self.data()->*step)();
                },
                wait);
        };
    };
    center->addObserver(QStringLiteral("ipod_music_synch_data_already_to_db"), this,
                        onMain(&HDLocalMusicListViewController::importWritten, false));
    center->addObserver(QStringLiteral("ipod_syn_end"), this, onMain(&HDLocalMusicListViewController::importEnded, false));
    center->addObserver(QStringLiteral("share_song_dir_change"), this,
                        onMain(&HDLocalMusicListViewController::fillContent, false));
    center->addObserver(QStringLiteral("ipod_itools_senddatafinish"), this,
                        onMain(&HDLocalMusicListViewController::iPodMediaLibraryChanged, false));
    // A download that ends, or a song file deleted elsewhere (the download page), changes the
    // songs the list shows: the hub recounted "本地音乐" on these notices while the list kept its
    // old rows (an empty library's placeholder beside "21首" after a chart was downloaded).
    // Reads that overlap make one more read, not one each.
    observe(DownloadNotice::kName, [this](const QVariantMap& info) {
        if (DownloadNotice::reason(info) == DownloadNotice::Finished)
            fillContent();
    });
    observe(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"), [this](const QVariantMap&) { fillContent(); });
    observePushSkip();
}

void HDLocalMusicListViewController::receivePushNotificationNeedSkip()
{
    hideDelectAlert();
    LocalSongListPage::receivePushNotificationNeedSkip();
}

void HDLocalMusicListViewController::fillContent()
{
    // One read at a time: a fill asked for meanwhile reads again once it ends, and the rows
    // of the read it outdated are never shown.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    // Reading the library (tens of thousands of rows, a look for each song file, a sort by
    // pinyin) took the main thread for seconds and froze the window: the rows are read on a
    // worker and handed to the table on the main thread.
    QPointer<HDLocalMusicListViewController> self(this);
    OperationQueue::dispatchGlobal([self] {
        auto read = std::make_shared<ReadRows>(readSongs());
        platform::performOnMain([self, read] {
            if (self)
                self->songsRead(std::move(*read));
        });
    });
}

HDLocalMusicListViewController::ReadRows HDLocalMusicListViewController::readSongs()
{
    QList<SongInfoPtr> songs;
    for (const auto& music : iPodMusicData::GetMusicListDictOnIpad())
        songs << music;
    // A file removed behind the application's back is left out. The song files share a folder
    // or two: each is looked up in its open folder.
    platform::FileLookup files;
    for (const auto& song : ManageAllMusic::allCacheSongsDesHasingAddTime()) {
        // The stored path is nearly always the current one: one look before the re-rooted ones.
        const QString path = song->songURL();
        if (files.exists(path) || MXCommonTools::isLocalFileExsit(path))
            songs << song;
    }
    if (songs.isEmpty())
        return {};
    MXCommonTools::SongSections sorted = MXCommonTools::sortArrayAndForIndex(songs, QStringLiteral("musictitle"));
    // The records of the rows are made here too: made on the main thread, one by one, tens of
    // thousands of them held the window each time the list was read.
    ReadRows read;
    read.sectionStarts = std::move(sorted.sectionStarts);
    read.entries.reserve(sorted.songs.size());
    read.rows.reserve(sorted.songs.size());
    for (const auto& song : std::as_const(sorted.songs)) {
        read.entries << song;
        read.rows << HDSimpleTableView::makeCellInfo(song, song->musictitle());
    }
    return read;
}

void HDLocalMusicListViewController::songsRead(ReadRows read)
{
    m_reading = false;
    if (std::exchange(m_readAgain, false)) {
        fillContent();
        return;
    }
    const bool any = !read.rows.isEmpty();
    m_collectionListArray.swap(read.entries);
    HDLocalMusicListSimpTableView* t = musicTable();
    // A refill while the user picks rows (an import that ended meanwhile) keeps the picks.
    const QList<CellInfoPtr> picked = t->isEditing() ? t->selectCellInfos() : QList<CellInfoPtr>();
    t->setIndexDict(read.sectionStarts);
    t->setCellInfos(std::move(read.rows));
    if (!picked.isEmpty())
        t->setSelectCellInfos(picked);
    showRowsOrPlaceholder(any);
    removeLoadingTip();
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("notification_update_localmusiccount"));
}

void HDLocalMusicListViewController::didClickRow(int row, const CellInfoPtr& selCellInfo)
{
    playRow(row, selCellInfo, true);
}

bool HDLocalMusicListViewController::handleHeadButton(PageHeadView* bar, ui::Button*, int type)
{
    if (type == Synchronize) {
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForIpodListSyIng();
        startImportOffMain();
        return true;
    }
    if (type != Delete)
        return false;
    if (!hasSelection()) {
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
        return true;
    }
    m_toDelete = selectedSongs();
    leaveEditModeQueued(bar);
    deleteMoreMusic();
    return true;
}

bool HDLocalMusicListViewController::isIpodMusicInfo(const SongInfoPtr& song)
{
    return song && song->songURL().startsWith(QStringLiteral("ipod-library:"));
}

void HDLocalMusicListViewController::deleteMoreMusic()
{
    const int selected = int(m_toDelete.size());
    QList<SongInfoPtr> deletable;
    for (const auto& song : m_toDelete) {
        if (!isIpodMusicInfo(song))
            deletable << song;
    }
    m_toDelete = deletable;
    const int n = int(deletable.size());
    QString message;
    if (n == 0)
        message = QStringLiteral("共选择%1首歌曲，%2首iPod歌曲不可删除，%3首可删除").arg(selected).arg(selected).arg(0);
    else if (n == 1 && selected == 1)
        message = QStringLiteral("确定删除“%1”歌曲？").arg(deletable.first()->musictitle());
    else if (n == selected)
        message = QStringLiteral("确定删除选择的%1首歌曲吗？").arg(n);
    else
        message = QStringLiteral("共选择%1首歌曲，%2首iPod歌曲不可删除，%3首可删除， 确定删除？")
                      .arg(selected)
                      .arg(selected - n)
                      .arg(n);
    delectPlayListItem(message);
}

void HDLocalMusicListViewController::delectPlayListItem(const QString& message)
{
    hideDelectAlert();
    m_delectAlert = std::make_unique<HDdelectAlertView>(message);
    m_delectAlert->setDelegate(this);
    m_delectAlert->setDelectAlertTitle(message);
    m_delectAlert->showHdDelectAlerView();
}

void HDLocalMusicListViewController::hideDelectAlert()
{
    if (m_delectAlert)
        m_delectAlert->hideHdDelectAlerView();
}

void HDLocalMusicListViewController::doDelectAlertViewOkBtn(ui::Button*)
{
    hideDelectAlert();
    QPointer<HDLocalMusicListViewController> self(this);
    LocalSongDeletion::start(m_toDelete, LocalSongDeletion::Origin::LocalMusicList, [self] {
        if (self)
            self->fillContent();
    });
}

void HDLocalMusicListViewController::doDelectAlertViewCancelBtn(ui::Button*) { hideDelectAlert(); }

int HDLocalMusicListViewController::knownDeviceSongs()
{
    const auto lists = AppSongLists::instance();
    QMutexLocker lock(&lists->downloadListLock());
    return int(lists->musicList().size());
}

// The application's end waits for the operation pool, and a count reads every file's tags: it
// stops with the imports, and a count cut short answers nothing.
std::optional<int> HDLocalMusicListViewController::musicFolderSongs()
{
    const std::stop_token stop = HDLocalSyncMgr::localSyncMgr()->importStop();
    const int count = DeviceMusicLibrary::defaultMediaLibrary()->songCount(stop);
    if (stop.stop_requested()) {
        qCInfo(lcLocalScreens) << "the count of the music folder's songs stopped: the application is ending";
        return std::nullopt;
    }
    return count;
}

void HDLocalMusicListViewController::synIpodInBack()
{
    if (g_isStart)
        return;
    // Counting the music folder reads every file's tags: off the main thread.
    QPointer<HDLocalMusicListViewController> self(this);
    OperationQueue::dispatchGlobal([self] {
        const std::optional<int> count = musicFolderSongs();
        if (!count || knownDeviceSongs() == *count)
            return;
        bool start = false;
        platform::performOnMain(
            [self, &start] {
                start = self && !g_isStart.exchange(true);
                if (start)
                    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForIpodListSyIng();
            },
            true);
        if (!start)
            return;
        g_isIpodSynding = true;
        HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
    });
}

void HDLocalMusicListViewController::loadLocalPlayLists()
{
    m_collectionListArray.clear();
    for (const LocalItemInfo& list : LocalItemInfo::ownLists())
        m_collectionListArray << list;
}

void HDLocalMusicListViewController::mediaLibraryChanged()
{
    m_libraryChange.start(kLibraryQuietMs, this, [this] { iPodMediaLibraryChanged(); });
}

void HDLocalMusicListViewController::iPodMediaLibraryChanged()
{
    if (g_isStart || HDitoolsMonitorData::isInBackground())
        return;
    g_isStart = true;
    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForIpodListSyIng();
    startImportOffMain();
    PlayFailedIpodItems::playFailedIpodItems()->removeAllItems();
}

void HDLocalMusicListViewController::startImportOffMain()
{
    // The import reads the whole music folder (every file's tags) on the thread that asks for
    // it: on the main thread, no tap on any screen was answered for the whole read, seconds
    // for a library of thousands of songs.
    OperationQueue::dispatchGlobal([] { HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo(); });
}

void HDLocalMusicListViewController::importWritten()
{
    g_isStart = false;
    QPointer<HDLocalMusicListViewController> self(this);
    OperationQueue::dispatchGlobal([self] {
        const std::optional<int> count = musicFolderSongs();
        if (!count)
            return;
        if (knownDeviceSongs() != *count) {
            if (!g_isStart.exchange(true))
                HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
            return;
        }
        platform::performOnMain([self] {
            HDaddMusicData::getHDaddMusicDataInstance()->showTipsForImportEndChecked();
            g_isIpodSynding = false;
            if (self)
                self->ipodSynFinish();
        });
    });
}

void HDLocalMusicListViewController::ipodSynFinish()
{
    // Inline on the main thread; from another, queued to the page, and dropped if it goes first.
    QMetaObject::invokeMethod(this, [this] { fillContent(); });
}

void HDLocalMusicListViewController::importEnded()
{
    g_isStart = false;
    HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(kImportDone);
    g_isIpodSynding = false;
}
