/*
 * Runs a two-part screen: a strip of cells on the left and the page of the selected cell beside
 * it. At first the view shows a loading tip; after a delay initView() builds the strip, and a
 * selection goes through ChangeContentView(), which swaps the page and stores the index. Notices
 * ask for new cell texts: library counts go through askCounts() to a worker and come back in
 * countsRead(), while the cloud text is set directly. The state of that exchange, m_countsAsked
 * and m_countsReading, has no lock, so the refresh methods belong on the main thread.
 */
#include "screens/local/PersistenceViewController.h"

#include "account/LoginFlags.h"
#include "cloud/CloudMusicMenguData.h"
#include "commonview/HDTipsView.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SecondTagViewHDCell.h"
#include "platform/Clock.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/local/HDLocalMusicListViewController.h"
#include "screens/local/HDMyLocalCollectionViewController.h"
#include "screens/local/HDRecentlyPlayedViewController.h"
#include "screens/local/HDmyLoveMusicListViewController.h"
#include "screens/local/LocalArtwork.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/LocalTips.h"
#include "screens/local/MineHubCounts.h"
#include "screens/shell/EmptyTabPage.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "ui/Animation.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <utility>

namespace {

// The title is UTF-8 and the icon names are Latin-1; each is decoded that way where it is used.
struct CellLook {
    const char* title;
    const char* icon;
    const char* iconClick;
    int iconType;
};

// Read by position: row n describes the cell with index n, both for the strip and for cellTitle(),
// so a row may move only together with its cell constant.
const std::array<CellLook, PersistenceViewController::CellCount> kCells = {{
    {"本地音乐", "localmusic-nomal.png", "localmusic-click.png", 1},
    {"下载管理", "down-nomal.png", "down-click.png", 0},
    {"我喜欢", "love-nomal.png", "love-click.png", 1},
    {"本地收藏", "localcollect-nomal.png", "localcollect-click.png", 0},
    {"网络收藏", "netcollect-nomal.png", "netcollect-click.png", 1},
    {"最近播放", "recentlyplay-nomal.png", "recentlyplay-click.png", 0},
}};

constexpr qreal kStripLandscape = 180;
constexpr qreal kStripPortrait = 135;

// Guards g_factories. An empty slot means that defaultFactory() chooses the page.
QMutex g_factoryLock;
std::array<PersistenceViewController::Factory, PersistenceViewController::CellCount> g_factories;

template <class Page> PersistenceViewController::Factory make()
{
    return [](const QString& title) { return std::make_shared<Page>(title); };
}

// Cells without a case, Downloads and CloudLists among them, show an EmptyTabPage unless
// setPageFactory() has supplied a page for them.
PersistenceViewController::Factory defaultFactory(int cell)
{
    switch (cell) {
    case PersistenceViewController::LocalMusic: return make<HDLocalMusicListViewController>();
    case PersistenceViewController::Favourites: return make<HDmyLoveMusicListViewController>();
    case PersistenceViewController::LocalLists: return make<HDMyLocalCollectionViewController>();
    case PersistenceViewController::Recent: return make<HDRecentlyPlayedViewController>();
    default: return make<EmptyTabPage>();
    }
}

QImage persistenceImage(const char* name)
{
    return LocalArtwork::named(QStringLiteral("persistenceimage.bundle/") + QString::fromLatin1(name));
}

} // namespace

PersistenceViewController::PersistenceViewController(const QString& title)
    : MubixHDViewController(title)
{
}

// Every observer was registered under this object, so one call takes them all off. Work already
// queued for the main thread holds a QPointer and does nothing once the object is gone. The page
// is released here, before the base class is torn down.
PersistenceViewController::~PersistenceViewController()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    m_content.reset();
}

// An index out of range is ignored. The new factory is used the next time the cell is selected; a
// page already showing stays. An empty factory brings the default page back.
void PersistenceViewController::setPageFactory(int cell, Factory factory)
{
    if (cell < 0 || cell >= CellCount)
        return;
    QMutexLocker lock(&g_factoryLock);
    g_factories[size_t(cell)] = std::move(factory);
}

QString PersistenceViewController::cellTitle(int cell)
{
    return cell >= 0 && cell < CellCount ? QString::fromUtf8(kCells[size_t(cell)].title) : QString();
}

void PersistenceViewController::viewDidLoad()
{
    ui::View* v = view();
    v->setBackgroundColor(QColor(0xec, 0xe8, 0xe3));
    m_loadingTip = LocalTips::addLoadingTip(v);
    // Notices are registered before the strip exists, so one can arrive during the delay. That is
    // why setTxtTip(), layout(), countsRead() and downNotifcation() test the views before using
    // them.
    registNoti();
    QPointer<PersistenceViewController> self(this);
    platform::Clock::shared()->schedule(kBuildDelayMs, this, [self] {
        if (!self)
            return;
        self->initView();
        // The loading tip goes once these counts are shown (countsRead).
        self->allListReFresh();
    });
}

// The strip and the content view are built first, then the cells, then the selection, and the
// layout comes last because it needs both views and also reaches the selected page.
void PersistenceViewController::initView()
{
    ui::View* v = view();
    m_leftView = new ui::View(QRectF(0, 0, kStripLandscape, v->height()));
    m_leftView->setAutoresizingMask(ui::View::FlexibleRightMargin | ui::View::FlexibleTopMargin
                                    | ui::View::FlexibleHeight | ui::View::FlexibleBottomMargin);
    v->addSubview(m_leftView);
    m_secondView = new SecondTagViewHD(m_leftView->bounds());
    m_secondView->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth
                                      | ui::View::FlexibleRightMargin | ui::View::FlexibleTopMargin
                                      | ui::View::FlexibleHeight | ui::View::FlexibleBottomMargin);
    m_secondView->setDelegate(this);
    m_leftView->addSubview(m_secondView);
    m_contentView = new ui::View(QRectF(kStripLandscape, 0, v->width() - kStripLandscape, v->height()));
    m_contentView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleRightMargin
                                       | ui::View::FlexibleTopMargin | ui::View::FlexibleHeight
                                       | ui::View::FlexibleBottomMargin);
    m_contentView->setBackgroundColor(Qt::white);
    m_contentView->setClipsToBounds(true);
    v->addSubview(m_contentView);
    const QImage badge = persistenceImage("numbertip.png");
    for (const CellLook& look : kCells) {
        SecondTagViewHDCell* cell = m_secondView->AddCellWithTitle(QString::fromUtf8(look.title));
        cell->setIconImage(persistenceImage(look.icon), persistenceImage(look.iconClick));
        cell->setImgNumBackImage(badge);
        cell->setIconType(look.iconType);
    }
    // The stored index may not fit this strip: -1 or CellCount, for example, falls back to the
    // first cell.
    int index = ConfigProtocol::getLocalMusicIndex();
    if (index < 0 || index >= CellCount)
        index = 0;
    // Selected only after m_contentView exists, because ChangeContentView() attaches a page's view
    // only when there is a content view to hold it.
    m_secondView->SetSelectedIndex(index);
    // The frames above assume the landscape strip width; this corrects them for the current
    // orientation, without animation, and sets the matching cell type.
    if (MubixHDRootViewController::isScreenPortrait())
        relayoutPortrait(false);
    else
        relayoutLanscape(false);
}

void PersistenceViewController::SecondTagViewHD_cellDidSelected(SecondTagViewHD*, SecondTagViewHDCell*, int index)
{
    ChangeContentView(index);
}

// Builds a new page on each call, even when the index is the one already showing, so a page's own
// state does not outlive a selection. An index out of range changes nothing.
void PersistenceViewController::ChangeContentView(int index)
{
    if (index < 0 || index >= CellCount)
        return;
    // The old page is taken down before the new one is made. isViewLoaded() is tested first so
    // that a page whose view was never loaded is not asked for one just to remove it.
    if (m_content) {
        if (m_content->isViewLoaded())
            m_content->view()->removeFromSuperview();
        m_content.reset();
    }
    // The factory is copied under the lock and called after the lock is let go. QMutex is not
    // recursive, so a page whose constructor called setPageFactory() would otherwise deadlock.
    Factory factory;
    {
        QMutexLocker lock(&g_factoryLock);
        factory = g_factories[size_t(index)];
    }
    if (!factory)
        factory = defaultFactory(index);
    m_content = factory(cellTitle(index));
    m_index = index;
    // Opening the downloads page counts as seeing what the badge announced, so the badge starts
    // again from 0.
    if (index == Downloads && m_secondView)
        m_secondView->cellOnIndex(Downloads)->setNumTip(0);
    if (m_content && m_contentView) {
        ui::View* child = m_content->view();
        child->setFrame(0, 0, m_contentView->width(), m_contentView->height());
        child->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth
                                   | ui::View::FlexibleRightMargin | ui::View::FlexibleTopMargin
                                   | ui::View::FlexibleHeight | ui::View::FlexibleBottomMargin);
        m_contentView->addSubview(child);
    }
    // Stored so that the next hub opens on this cell; initView() reads it back.
    ConfigProtocol::setLocalMusicIndex(index);
}

// The hub passes appear and switch events on to the page it holds; with no page yet they are
// dropped.
void PersistenceViewController::topViewWillAppear()
{
    if (m_content)
        m_content->topViewWillAppear();
}

void PersistenceViewController::topViewWillSwitch()
{
    if (m_content)
        m_content->topViewWillSwitch();
}

void PersistenceViewController::relayoutPortrait(bool animated) { layout(true, animated); }

void PersistenceViewController::relayoutLanscape(bool animated) { layout(false, animated); }

// Shares the width between strip and content. A view 1024 wide in landscape gives 180 and 844; one
// 768 wide in portrait gives 135 and 633. Before initView() there is nothing to lay out, and
// initView() ends with its own call.
void PersistenceViewController::layout(bool portrait, bool animated)
{
    if (!m_leftView || !m_contentView)
        return;
    const qreal strip = portrait ? kStripPortrait : kStripLandscape;
    const QSizeF size = view()->size();
    QPointer<PersistenceViewController> self(this);
    // A duration of 0 stands for no animation, so both cases set the frames through the same
    // block. The size is captured by value, and the guard covers a hub destroyed before the block
    // runs.
    ui::Animation::animate(animated ? 0.4 : 0, [self, strip, size, portrait] {
        if (!self)
            return;
        self->m_leftView->setFrame(0, 0, strip, size.height());
        self->m_contentView->setFrame(strip, 0, size.width() - strip, size.height());
        self->m_secondView->setCellType(portrait ? 0 : 1);
    });
    if (m_content) {
        if (portrait)
            m_content->relayoutPortrait();
        else
            m_content->relayoutLanscape();
    }
}

// The strip is looked up inside the main-thread block, not by the caller. A text that arrives
// before the strip is built is dropped, which does no lasting harm because allListReFresh() runs
// right after initView().
void PersistenceViewController::setTxtTip(int cell, const QString& text)
{
    QPointer<PersistenceViewController> self(this);
    platform::performOnMain([self, cell, text] {
        if (self && self->m_secondView && self->m_secondView->cellOnIndex(cell))
            self->m_secondView->cellOnIndex(cell)->setTxtTip(text);
    });
}

void PersistenceViewController::RefreshLocalPlayList() { askCounts(MineHubCounts::cell(LocalMusic)); }

// One download change can alter several texts: the local music count, for one, includes the song
// list that AppSongLists keeps under its download list lock.
void PersistenceViewController::reFreshDownLoadList()
{
    askCounts(MineHubCounts::cell(LocalMusic) | MineHubCounts::cell(Recent) | MineHubCounts::cell(Downloads));
}

void PersistenceViewController::reFreshMyLovePlayList() { askCounts(MineHubCounts::cell(Favourites)); }

void PersistenceViewController::RefreshLocalCollectionPlayList() { askCounts(MineHubCounts::cell(LocalLists)); }

// Without a login the cloud data is not touched. With one, a list is counted on top of the custom
// ones: 4 custom lists read "5个列表".
void PersistenceViewController::reFreshNetCollectionPlayList()
{
    if (!isLoginSucceed) {
        setTxtTip(CloudLists, QStringLiteral("未登录"));
        return;
    }
    setTxtTip(CloudLists,
              MineHubCounts::listsText(int(CloudMusicMenguData::CloudMusicMenu()->getCustomList().size()) + 1));
}

void PersistenceViewController::reFreshRecentPlayList() { askCounts(MineHubCounts::cell(Recent)); }

// The cloud cell is refreshed apart from the others because MineHubCounts::read() gives no text
// for it.
void PersistenceViewController::allListReFresh()
{
    askCounts(MineHubCounts::cell(LocalLists) | MineHubCounts::cell(LocalMusic) | MineHubCounts::cell(Recent)
              | MineHubCounts::cell(Favourites) | MineHubCounts::cell(Downloads));
    reFreshNetCollectionPlayList();
}

// The counts wait for the database, which at a first start is still opening on the start-up
// thread (seconds on a slow disk): they are read on a worker, one read at a time, and the texts
// set on the main thread. Counts asked during a read are read again once it ends, so a cell
// never keeps a count older than the last change it heard of.
void PersistenceViewController::askCounts(MineHubCounts::Cells cells)
{
    // Requests are merged as bits. If Favourites and then LocalMusic are asked while Recent is
    // being read, both bits wait here and one further read serves them.
    m_countsAsked |= cells;
    if (m_countsReading)
        return;
    m_countsReading = true;
    // The set is emptied before the read starts, so a bit found in it afterwards can only come
    // from a request made during the read, even for a cell that is being read now.
    const MineHubCounts::Cells reading = std::exchange(m_countsAsked, 0);
    QPointer<PersistenceViewController> self(this);
    OperationQueue::dispatchGlobal([self, reading] {
        QMap<int, QString> texts = MineHubCounts::read(reading);
        platform::performOnMain([self, texts = std::move(texts)] {
            if (self)
                self->countsRead(texts);
        });
    });
}

void PersistenceViewController::countsRead(const QMap<int, QString>& texts)
{
    // Cleared before askCounts(0) below; with the flag still set that call would return at once
    // and no later read would start.
    m_countsReading = false;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        setTxtTip(it.key(), it.value());
    if (m_countsAsked) {
        // Adds no cell of its own; it just starts a read for the bits gathered meanwhile. The
        // loading tip stays until a read ends with nothing waiting.
        askCounts(0);
        return;
    }
    // A read started by an early notice can end before the strip is built. Its texts had no cell
    // to go to, so the tip is kept for the read that follows initView().
    if (m_loadingTip && m_secondView) {
        m_loadingTip->removeFromSuperview();
        m_loadingTip->deleteLater();
        m_loadingTip = nullptr;
    }
}

void PersistenceViewController::registNoti()
{
    const auto center = platform::NotificationCenter::defaultCenter();
    QPointer<PersistenceViewController> self(this);
    // Ties a notice to a refresh method. The refresh is queued even when the notice is posted on
    // the main thread, so it runs on a later pass of the event loop and the poster does not wait
    // for it.
    const auto on = [this, center, self](const char* name, void (PersistenceViewController::*refresh)()) {
        center->addObserver(QString::fromLatin1(name), this, [self, refresh](const QString&, const QVariantMap&) {
            // Counts are read on the main thread, after the poster's change is complete.
            QMetaObject::invokeMethod(QCoreApplication::instance(), platform::handOff([self, refresh] {
                                          if (self)
                                              (self.data()->*refresh)();
                                      }),
                                      Qt::QueuedConnection);
        });
    };
    on("nofication_for_refreshLocalPlayList", &PersistenceViewController::RefreshLocalCollectionPlayList);
    on("recent_play_list_change", &PersistenceViewController::reFreshRecentPlayList);
    on("LOCAL_MUSIC_COUNT_CHANGED", &PersistenceViewController::reFreshDownLoadList);
    on("my_favor_list_change", &PersistenceViewController::reFreshMyLovePlayList);
    on("notification_update_localmusiccount", &PersistenceViewController::RefreshLocalPlayList);
    // The hub counts before the start-up thread has opened the library and read the music
    // folder; the local music count is whole once an import has read the folder's songs.
    on("ipod_music_synch_finish", &PersistenceViewController::RefreshLocalPlayList);
    on("ipod_music_synchfinish_for_playView", &PersistenceViewController::RefreshLocalPlayList);
    // A login whose cloud sync then fails posts no cloud notice: the cell would go on reading
    // "未登录" for a user who is logged in.
    on("nofication_for_hdloginsuccess", &PersistenceViewController::reFreshNetCollectionPlayList);
    // The cloud cell is recounted before the poster of the notice goes on.
    center->addObserver(QStringLiteral("nofication_for_refreshNetCollectionList"), this,
                        [self](const QString&, const QVariantMap&) {
                            platform::performOnMain(
                                [self] {
                                    if (self)
                                        self->reFreshNetCollectionPlayList();
                                },
                                true);
                        });
    center->addObserver(QStringLiteral("Music_PlayView_PreAdd_Download"), this,
                        [self](const QString&, const QVariantMap&) {
                            // Counted at once on the poster's thread, with only the assignment
                            // sent to the main thread; a count taken there later could already
                            // include further changes and spoil the baseline for the badge.
                            const int count = LocalScreenHooks::allDownloadTaskCount();
                            platform::performOnMain([self, count] {
                                if (self)
                                    self->m_tmpDownLoadTaskCount = count;
                            });
                        });
    center->addObserver(QStringLiteral("DOWNLOAD_INFO"), this, [self](const QString&, const QVariantMap& info) {
        // The reason is taken out before the hop to the main thread; a notice without the key
        // gives 0.
        const int reason = info.value(QStringLiteral("DOWNLOAD_NOTIFY_REASON")).toInt();
        platform::performOnMain([self, reason] {
            if (self)
                self->downNotifcation(reason);
        });
    });
}

// Keeps the badge of the downloads cell. m_tmpDownLoadTaskCount is the task count at the last
// baseline, and the badge grows by the difference from it. Runs on the main thread, since it reads
// and sets the cell directly.
void PersistenceViewController::downNotifcation(int reason)
{
    switch (reason) {
    case 1:
    // Moves the baseline without touching the badge, so changes in the count up to this point are
    // not announced.
    case 2: m_tmpDownLoadTaskCount = LocalScreenHooks::allDownloadTaskCount(); break;
    case 3:
    case 20: {
        SecondTagViewHDCell* cell = m_secondView ? m_secondView->cellOnIndex(Downloads) : nullptr;
        if (!cell)
            break;
        // With the downloads page showing, the user already sees the tasks, so no number is put
        // beside it.
        if (m_index == Downloads) {
            cell->setNumTip(0);
            break;
        }
        const int all = LocalScreenHooks::allDownloadTaskCount();
        // With a badge of 2, a baseline of 5 and 8 tasks now, the badge becomes 2 + 8 - 5 = 5. The
        // baseline then moves to 8, so the same three tasks are not added again by the next
        // notice.
        cell->setNumTip(cell->numTip() + all - m_tmpDownLoadTaskCount);
        m_tmpDownLoadTaskCount = all;
        break;
    }
    case 5:
    case 6: reFreshDownLoadList(); break;
    // The stored downloads are loaded on the start-up thread: a hub built before they were in
    // counted none, and showed "0首" beside thousands of finished downloads until the next change.
    case kDownloadsLoaded: reFreshDownLoadList(); break;
    default: break;
    }
}
