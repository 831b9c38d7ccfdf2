#include "screens/download/DownloadScreens.h"

#include "cloud/AddAlertRecentData.h"
#include "commonview/DiskStateText.h"
#include "commonview/HDSimpleTableView.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDtipsViewController.h"
#include "download/DownloadMgr.h"
#include "download/DownloadLog.h"
#include "download/DownloadNotice.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/download/HDDownMgrViewController.h"
#include "screens/download/HDDownTip.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/ScreenInfo.h"
#include "screens/shell/TabPages.h"
#include "ui/Animation.h"

#include <QPointer>

#include <utility>

namespace {

const QString kTitle = QStringLiteral("下载管理");

// The root screen's side of the dialog: one dialog kept and reused, and the counts that choose
// the tip once the add ends.
struct RootSide {
    std::function<ui::View*()> rootView;
    QPointer<HDDownTip> tip;
    // The busy tip from the dialog's OK until the add ends; the window takes no touches meanwhile.
    std::unique_ptr<HDtipsViewController> adding;
    int prepared = 0;
    // Of those, the songs the manager found already downloaded or already in its queue.
    int alreadyThere = 0;
    // The tip of the add's last word while it shows, and whether it tells a failure.
    QPointer<HDtipsViewController> summary;
    bool summaryTellsFailure = false;
};

RootSide& side()
{
    static RootSide s;
    return s;
}

// How an add went, on an overlay of its own over the root screen that takes itself away: the
// application's bubble would take an import's sheet of the add worker with it. The overlay is
// a child of the root view, so it goes with that view if its time never comes. A later word
// takes the place of one still shown, as both in one place could be read neither: the add was
// queued, then its rows were not kept or its download failed on the disk. A failure still shown
// stays: the queue's word that arrives after it (the download ran and failed before the add
// had ended) is no longer true.
void showSummaryTip(const QString& text, bool failure = false)
{
    ui::View* root = side().rootView ? side().rootView() : nullptr;
    if (!root) {
        qCWarning(lcDownload) << "no root screen for the tip" << text;
        return;
    }
    RootSide& s = side();
    if (s.summary && s.summaryTellsFailure && !failure)
        return;
    if (const QPointer<HDtipsViewController> earlier = std::exchange(s.summary, nullptr)) {
        earlier->removeTipView();
        earlier->deleteLater();
    }
    auto* tip = new HDtipsViewController(root->bounds());
    s.summary = tip;
    s.summaryTellsFailure = failure;
    tip->setParent(root);
    tip->setTipNormalTypeAndContent(text);
    tip->showTipView(root);
    platform::Clock::shared()->schedule(DownloadScreens::kSummaryTipMs, tip, [tip] {
        if (side().summary == tip)
            side().summary = nullptr;
        tip->removeTipView();
        tip->deleteLater();
    });
}

// "该歌曲己存在" in the middle of the now-playing screen; it fades once its time is up.
void showAlreadyHereTip(ui::View* host)
{
    auto* tip = new HDTipsView(QRectF(0, 0, 10, 10));
    tip->setTipContent(DownloadScreens::kAlreadyHereTip, HDTipsView::Normal);
    tip->setCenter(QPointF(host->width() / 2, host->height() / 2));
    host->addSubview(tip);
    platform::Clock::shared()->schedule(DownloadScreens::kSummaryTipMs, tip, [tip] {
        QPointer<HDTipsView> guard(tip);
        ui::Animation::animate(
            DownloadScreens::kAlreadyHereFadeSeconds, [tip] { tip->setAlpha(0); },
            [guard](bool) {
                if (guard) {
                    guard->removeFromSuperview();
                    guard->deleteLater();
                }
            });
    });
}

void dropAddingTip()
{
    RootSide& s = side();
    if (!s.adding)
        return;
    s.adding->removeTipView();
    s.adding.reset();
    ScreenInfo::setWindowTouches(true);
}

void showAddingTip()
{
    RootSide& s = side();
    ScreenInfo::setWindowTouches(false);
    if (s.adding)
        s.adding->removeTipView();
    s.adding = std::make_unique<HDtipsViewController>();
    s.adding->setTipIndicatorTypeAndContent(QStringLiteral("添加中,请稍候..."));
    if (ui::View* root = s.rootView ? s.rootView() : nullptr)
        s.adding->showTipView(root);
}

// Nothing is added after a cancelled or pushed-away dialog, so no batch end comes: the cloud
// lists' batch flag and the manager's wait for a cache would otherwise stay set, dropping every
// later batch and keeping the next single download from starting.
void endUnansweredPreparation()
{
    AddAlertRecentData::getAddAlertRecentData()->setAddCachItem(false);
    DownloadMgr::downloadMgr()->setIsWaitingCache(false);
}

void openDialog(const QList<SongInfoPtr>& songs, bool multi)
{
    RootSide& s = side();
    ui::View* root = s.rootView ? s.rootView() : nullptr;
    if (!root || songs.isEmpty())
        return;
    if (!s.tip)
        s.tip = new HDDownTip;
    else
        s.tip->resetTip();
    s.prepared = int(songs.size());
    s.alreadyThere = 0;
    s.tip->setPressedHandler([](bool confirmed) {
        if (confirmed)
            showAddingTip();
        else
            endUnansweredPreparation();
    });
    s.tip->setMultiDownload(multi);
    s.tip->setDownSongInfos(songs);
    s.tip->setRootView(root);
    s.tip->setOrientation(MubixHDRootViewController::isScreenPortrait() ? 1 : 4);
    s.tip->showTips();
}

// How an add went: every song offered was there already, or some were added. An add that found
// no song there is never called downloaded, also when this screen offered nothing (the now-playing
// screen's own dialog, whose song was just queued).
QString summaryText(const RootSide& s)
{
    return s.alreadyThere > 0 && s.alreadyThere >= s.prepared ? QStringLiteral("所选歌曲已经下载")
                                                              : QStringLiteral("所选歌曲已添加到下载队列");
}

void onDownloadInfo(const QVariantMap& info)
{
    RootSide& s = side();
    switch (DownloadNotice::reason(info)) {
    case DownloadNotice::PrepareOne: openDialog({DownloadNotice::song(info)}, false); return;
    case DownloadNotice::PrepareBatch: openDialog(DownloadNotice::songs(info), true); return;
    case DownloadNotice::AlreadyLocal:
    case DownloadNotice::AlreadyQueued: ++s.alreadyThere; return;
    case DownloadNotice::SingleQueued:
    case DownloadNotice::BatchEnded:
        dropAddingTip();
        showSummaryTip(summaryText(s));
        s.prepared = s.alreadyThere = 0;
        return;
    // The last word of an add whose tasks the library could not keep.
    case DownloadNotice::NotKept:
        dropAddingTip();
        showSummaryTip(DownloadScreens::kNotKeptTip, true);
        return;
    // A download the disk refused says so, wherever the user is: its row only says it failed.
    case DownloadNotice::Failed:
        if (const DownTaskPtr task = DownloadNotice::task(info)) {
            const QString disk = DiskStateText::ofWriteError(task->writeRefusal);
            if (!disk.isEmpty())
                showSummaryTip(disk, true);
        }
        return;
    default: return;
    }
}

} // namespace

void DownloadScreens::install(std::function<ui::View*()> rootView)
{
    side().rootView = std::move(rootView);
    HDSimpleTableView::setDownloadRequest(
        [](const SongInfoPtr& song) { DownloadMgr::downloadMgr()->addPrepareDownTask(song); });
    platform::NotificationCenter::defaultCenter()->addObserver(
        DownloadNotice::kName, &side(), [](const QString&, const QVariantMap& info) { onDownloadInfo(info); });
    MusicPlayViewHD::setDownloadHandler(
        [](const SongInfoPtr& song, ui::View* host, std::function<void(bool)> pressed) {
            downloadSong(song, host, std::move(pressed));
        });
}

void DownloadScreens::uninstall()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(&side());
    HDSimpleTableView::setDownloadRequest(nullptr);
    MusicPlayViewHD::setDownloadHandler(nullptr);
    if (side().tip)
        delete side().tip.data();
    dropAddingTip();
    side() = RootSide();
}

void DownloadScreens::openDownloadScreen()
{
    if (AppDelegate::App() && AppDelegate::App()->rootViewController())
        AppDelegate::App()->rootViewController()->pushViewController(std::make_shared<HDDownMgrViewController>(kTitle));
}

std::shared_ptr<MubixHDViewController> DownloadScreens::makeDownloadPage(const QString& title)
{
    return std::make_shared<HDDownMgrViewController>(title);
}

void DownloadScreens::cacheSongs(const QList<SongInfoPtr>& songs)
{
    QList<SongInfoPtr> taken;
    const auto manager = DownloadMgr::downloadMgr();
    for (const SongInfoPtr& song : songs) {
        if (!song)
            continue;
        if (!song->isDeviceOrSharedFile() && !manager->isDownFileEixstInTaskQueue(song))
            taken.append(song);
    }
    if (taken.isEmpty())
        return;
    platform::performOnMain([taken] { DownloadMgr::downloadMgr()->addBetchPrepareDownTask(taken); });
}

bool DownloadScreens::downloadSong(const SongInfoPtr& song, ui::View* host, std::function<void(bool)> pressed)
{
    if (!song || !host)
        return false;
    if (song->songURL().contains(QLatin1String("ipod-library:"), Qt::CaseInsensitive)) {
        showAlreadyHereTip(host);
        return false;
    }
    auto* tip = new HDDownTip;
    tip->setDeleteWhenRemoved(true);
    tip->setPressedHandler(std::move(pressed));
    tip->setMultiDownload(false);
    tip->setDownSongInfos({song});
    tip->setRootView(host);
    tip->setOrientation(MubixHDRootViewController::isScreenPortrait() ? 1 : 4);
    tip->showTips();
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("Music_PlayView_PreAdd_Download"));
    return true;
}
