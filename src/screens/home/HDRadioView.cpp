/*
 * Shows radio stations as a strip of tiles and keeps their texts, icons and playing mark in step
 * with the shared radio data and the play queue. The radio data calls back through refreshRadio()
 * or netRadioErr(); success refills the tiles, failure shows a strip whose tap asks again. Tiles
 * and stations are matched by index, both when filling and when a tap arrives. Icons are stored in
 * the station objects, so later fills take them from there without a download.
 */
#include "screens/home/HDRadioView.h"

#include "catalogue/RadioInfo.h"
#include "commonview/NowPlayIconWaveView.h"
#include "foundation/MXCommonTools.h"
#include "onlinelist/GridIconLoader.h"
#include "onlinelist/RadioData.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayFlags.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "screens/home/HDVivIrItemView.h"
#include "screens/home/HomeLog.h"
#include "screens/home/HomeTiles.h"
#include "screens/radio/RadioStationPlay.h"
#include "statistic/VivirMonitor.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace {

constexpr int kMaxIconTries = 3;
constexpr qreal kStripWidth = 2048;

} // namespace

// The view must be in a shared_ptr before it is set as delegate. The constructor is protected,
// which rules out std::make_shared. When the list is already there, refreshView() does nothing as
// long as the strip is not built; viewDidLoad() then fills it.
std::shared_ptr<HDRadioView> HDRadioView::make(const QString&)
{
    std::shared_ptr<HDRadioView> view(new HDRadioView);
    view->m_radioData = RadioData::radioData();
    view->m_radioData->setViewDelegate(view);
    if (!view->m_radioData->hasRadioList())
        view->m_radioData->requestVivirRadioList();
    else
        view->refreshView();
    return view;
}

HDRadioView::HDRadioView()
    : MubixHDViewController(QStringLiteral("电台"))
{
}

HDRadioView::~HDRadioView()
{
    // The observer registered in viewDidLoad() captures this, so it has to go before the view
    // does.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    for (const auto& loader : std::as_const(m_imageDownloadsInProgress))
        loader->cancelDownload();
}

void HDRadioView::viewDidLoad()
{
    view()->setFrame(HomeTiles::sectionFrame());
    ui::Label* title = HomeTiles::titleLabel(QStringLiteral("热门电台"));
    m_radioScrollView = HomeTiles::strip(view()->width(), kStripWidth);
    m_iconOnPlay = new NowPlayIconWaveView(QRectF(0, 0, 50, 40));
    m_iconOnPlay->setUserInteractionEnabled(false);
    m_iconOnPlay->StartRandomWave();
    m_buttonItems = HomeTiles::tiles(m_radioScrollView, kTileCount, [this](int tag) { mainControlEvent(tag); });
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#ECE8E3")));
    view()->addSubview(title);
    if (m_errorView)
        view()->insertSubviewBelow(m_radioScrollView, m_errorView);
    else
        view()->addSubview(m_radioScrollView);
    // The list may have arrived before the view was loaded, when fillContent() returned early, so
    // the tiles are filled once here.
    fillContent();
    platform::NotificationCenter::defaultCenter()->addObserver(QStringLiteral("play_queue_content_changed"), this,
                                                               [this](const QString&, const QVariantMap&) {
                                                                   // The queue change is handled later on the main
                                                                   // thread, and the view may be gone by then; the
                                                                   // QPointer turns that case into no action.
                                                                   QPointer<HDRadioView> self(this);
                                                                   platform::performOnMain([self] {
                                                                       if (self)
                                                                           self->resetIconOnPlay();
                                                                   });
                                                               });
}

QList<RadioInfoPtr> HDRadioView::stations() const
{
    // The tiles show the class at index 1. With fewer than two classes the result is empty, which
    // makes the filling and marking loops do nothing.
    const QStringList classes = m_radioData->allRadioClass();
    if (classes.size() < 2)
        return {};
    return m_radioData->radiosForClass(classes.at(1)).value_or(QList<RadioInfoPtr>());
}

void HDRadioView::refreshView() { fillContent(); }

void HDRadioView::refreshRadio()
{
    if (m_errorView)
        m_errorView->setHidden(true);
    refreshView();
    VivirMonitor::shareInstance()->sendRaidoWithState(true);
}

void HDRadioView::netRadioErr(const QString& reason)
{
    qCWarning(lcHome) << "hot radio list failed:" << reason;
    QPointer<HDRadioView> self(this);
    platform::performOnMain(
        [self] {
            if (self)
                self->showErrorView();
        },
        true);
    VivirMonitor::shareInstance()->sendRaidoWithState(false);
}

void HDRadioView::didViewClick()
{
    if (m_errorView)
        m_errorView->setHidden(true);
    m_radioData->requestVivirRadioList();
}

// Fills as many tiles as there are stations, up to kTileCount: a list of 12 sets tiles 0 to 11 and
// leaves 12 to 14 as they were. Before viewDidLoad() has made the strip there is nothing to fill.
void HDRadioView::fillContent()
{
    if (!m_radioScrollView)
        return;
    const QList<RadioInfoPtr> list = stations();
    for (int i = 0; i < kTileCount && i < list.size(); ++i) {
        const RadioInfoPtr& station = list.at(i);
        HDVivIrItemView* tile = m_buttonItems.at(i);
        tile->titleLabel()->setText(station->name);
        if (!station->radioIcon.isNull())
            tile->itemBtn()->setBackgroundImage(MXCommonTools::ImageFormat(station->radioIcon));
        else if (!m_radioScrollView->isDragging() && !m_radioScrollView->isDecelerating())
            startIconDownload(station, i, HomeTiles::isOnScreen(tile));
    }
    resetIconOnPlay();
}

void HDRadioView::startIconDownload(const RadioInfoPtr& station, int index, bool onScreen)
{
    // Loaders are keyed by picture name and stay in the hash after they finish, so filling the
    // tiles again starts no second loader for a name and the count of tries is not reset.
    if (m_imageDownloadsInProgress.contains(station->imageName))
        return;
    // The view owns the loader through the hash, so the callbacks hold the view and the station
    // weakly: a strong pointer to the view would form a cycle, and either object may be gone when
    // the picture arrives.
    QPointer<HDRadioView> self(this);
    std::weak_ptr<RadioInfo> weakStation = station;
    auto loader = GridIconLoader::create(station->imageName, index, [self, weakStation](int i) {
        auto s = weakStation.lock();
        if (!self || !s || i >= self->m_buttonItems.size())
            return;
        // The loader decoded the stored picture at the icon's size, off the main thread: its
        // image is the icon, and the file is not read again.
        const auto finished = self->m_imageDownloadsInProgress.value(s->imageName);
        s->radioIcon = finished ? finished->image() : QImage();
        if (!s->radioIcon.isNull())
            self->m_buttonItems.at(i)->itemBtn()->setBackgroundImage(s->radioIcon);
    });
    // A failed icon is asked again, three times at most.
    loader->setReportFailure([self, name = station->imageName](int) {
        if (!self)
            return;
        auto l = self->m_imageDownloadsInProgress.value(name);
        if (l && l->tryTimes() < kMaxIconTries)
            l->start();
    });
    loader->setShownSize(RadioInfo::iconSize());
    loader->setOnScreen(onScreen);
    // Inserted before start(), because both callbacks look the loader up by name and must find it
    // even if it finishes at once.
    m_imageDownloadsInProgress.insert(station->imageName, loader);
    loader->start();
}

void HDRadioView::mainControlEvent(int tag)
{
    const QList<RadioInfoPtr> list = stations();
    // A tile without a station behind it, for instance before the list has come, starts nothing
    // and just clears this flag.
    if (tag < 0 || tag >= list.size()) {
        g_isFirstPlayLocalMusic = false;
        return;
    }
    putWaveOn(m_buttonItems.at(tag));
    RadioStationPlay::start(list.at(tag), m_radioData);
}

// There is a single wave view, so putting it on one tile takes it off the previous one. The centre
// is in the button's own coordinates: a button of 130 by 130 puts it at (65, 65).
void HDRadioView::putWaveOn(HDVivIrItemView* tile)
{
    m_iconOnPlay->removeFromSuperview();
    ui::Button* button = tile->itemBtn();
    m_iconOnPlay->setCenter(QPointF(button->width() / 2, button->height() / 2));
    button->addSubview(m_iconOnPlay);
}

void HDRadioView::resetIconOnPlay()
{
    const auto mgr = PlayQueueMgr::playQueueMgr();
    if (!m_iconOnPlay || mgr->queueType() != PlayQueueBase::TypeRadio)
        return;
    const QList<RadioInfoPtr> list = stations();
    for (int i = 0; i < kTileCount && i < list.size(); ++i) {
        // The queue's radio name carries the suffix "电台" that the station name lacks: a station
        // "爵士" matches the queue name "爵士电台". If two tiles match, the later one ends up with the
        // wave.
        if (mgr->curRadioName() == list.at(i)->name + QStringLiteral("电台"))
            putWaveOn(m_buttonItems.at(i));
    }
}

// The strip is built on the first failure and afterwards just shown again, since didViewClick()
// hides it rather than removing it.
void HDRadioView::showErrorView()
{
    if (m_errorView) {
        m_errorView->setHidden(false);
        return;
    }
    m_errorView = HomeTiles::errorStrip(view()->width(), [this] { didViewClick(); });
    view()->addSubview(m_errorView);
}
