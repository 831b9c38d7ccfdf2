#include "screens/local/LocalSongListPage.h"

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDEditSimpleTableView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "foundation/MXCommonTools.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayFlags.h"
#include "playback/PlayEngine.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/LocalTips.h"
#include "screens/shell/PushSkip.h"
#include "screens/shell/ScreenInfo.h"
#include "settings/OperationQueue.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace {

constexpr qreal kColumn = 195;
constexpr qreal kBelowPage = 115;
const QColor kPageBackground(0xf8, 0xf6, 0xef);

} // namespace

SongInfoPtr LocalSongListPage::songOf(const CellInfoPtr& cellInfo)
{
    if (!cellInfo)
        return nullptr;
    const auto* song = std::get_if<SongInfoPtr>(&cellInfo->m_object());
    return song ? *song : nullptr;
}

LocalSongListPage::LocalSongListPage(const QString& title)
    : MubixHDViewController(title)
{
}

LocalSongListPage::~LocalSongListPage() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void LocalSongListPage::observe(const QString& name, std::function<void(const QVariantMap&)> fn, bool wait)
{
    QPointer<LocalSongListPage> self(this);
    platform::NotificationCenter::defaultCenter()->addObserver(
        name, this, [self, fn, wait](const QString&, const QVariantMap& info) {
            const auto run = [self, fn, info] {
                if (self)
                    fn(info);
            };
            // Not waited: queued also from the main thread, so a fill never runs inside another.
            if (wait)
                platform::performOnMain(run, true);
            else
                QMetaObject::invokeMethod(QCoreApplication::instance(), platform::handOff(run), Qt::QueuedConnection);
        });
}

void LocalSongListPage::observePushSkip()
{
    PushSkip::observe(this, [this] { receivePushNotificationNeedSkip(); });
}

void LocalSongListPage::receivePushNotificationNeedSkip()
{
    if (m_addSheet)
        m_addSheet->removeFromSuperview();
}

void LocalSongListPage::downloadSelection(PageHeadView* bar)
{
    if (!hasSelection()) {
        HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
        return;
    }
    const QList<SongInfoPtr> songs = selectedSongs();
    leaveEditModeQueued(bar);
    OperationQueue::dispatchGlobal([songs] { LocalScreenHooks::cacheSongs(songs); });
}

QList<SongInfoPtr> LocalSongListPage::tableSongs() const
{
    QList<SongInfoPtr> songs;
    if (!m_table)
        return songs;
    for (const auto& row : m_table->cellInfos()) {
        if (auto song = songOf(row))
            songs << song;
    }
    return songs;
}

QSizeF LocalSongListPage::pageSize() { return QSizeF(ScreenInfo::width(), ScreenInfo::height()); }

QRectF LocalSongListPage::tableFrame() const
{
    const QSizeF s = pageSize();
    return QRectF(0, kTableTop, s.width() - kColumn, s.height() - kBelowPage - kTableTop);
}

void LocalSongListPage::viewDidLoad()
{
    m_isSelectAll = true;
    view()->setBackgroundColor(kPageBackground);
}

void LocalSongListPage::buildFrame(bool withLoadingTip)
{
    const QSizeF s = pageSize();
    view()->setFrame(kColumn, 0, s.width() - kColumn, s.height() - kBelowPage);
    m_table = makeTable(tableFrame());
    m_table->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_table->setControlDelegate(this);
    view()->addSubview(m_table);
    m_head = new CollectionListHeadView(QRectF(0, 0, view()->width(), 62));
    m_head->collectionTitelLable()->setText(title());
    view()->addSubview(m_head);
    if (withLoadingTip)
        showLoadingTip();
    fillContent();
    addHeadView();
}

HDEditSimpleTableView* LocalSongListPage::makeTable(const QRectF& frame) { return new HDEditSimpleTableView(frame); }

void LocalSongListPage::addHeadView()
{
    m_phmv = new PageHeadManagerView(QRectF(0, 60, view()->width(), 50));
    m_phmv->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleWidth
                                | ui::View::FlexibleRightMargin | ui::View::FlexibleBottomMargin);
    m_phmv->SetSpaceStyle(ScreenInfo::isPortrait() ? portraitSpaceStyle() : 0);
    const Bars b = bars();
    const auto makeBar = [this](const QList<int>& left, const QList<int>& right) {
        auto* bar = new PageHeadView();
        for (int type : left)
            bar->AddLeftButtonWithType(type);
        for (int type : right)
            bar->AddRightButtonWithType(type);
        bar->setDelegate(this);
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
        return bar;
    };
    m_normal = makeBar(b.normalLeft, b.normalRight);
    m_edit = makeBar(b.editLeft, b.editRight);
    m_phmv->AddPageHeadView(m_normal);
    m_phmv->AddPageHeadView(m_edit);
    view()->addSubview(m_phmv);
}

void LocalSongListPage::dropHeader()
{
    for (ui::View* old : {static_cast<ui::View*>(m_head.data()), static_cast<ui::View*>(m_phmv.data())}) {
        if (!old)
            continue;
        old->removeFromSuperview();
        old->deleteLater();
    }
    m_head = nullptr;
    m_phmv = nullptr;
    m_normal = nullptr;
    m_edit = nullptr;
}

void LocalSongListPage::PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type)
{
    if (handleHeadButton(bar, button, type))
        return;
    switch (type) {
    case SelectAll:
        selectAllTapped(button);
        break;
    case PlayLater:
    case AddToList: {
        if (!hasSelection()) {
            HDaddMusicData::getHDaddMusicDataInstance()->showTipsForNotChooseAddMusic();
            break;
        }
        const QList<SongInfoPtr> songs = selectedSongs();
        leaveEditModeQueued(bar);
        if (type == PlayLater)
            MXCommonTools::playQueueLater(songs);
        else
            m_addSheet = LocalScreenHooks::showAddToListSheet(songs);
        break;
    }
    case Cancel:
        leaveEditModeQueued(bar);
        break;
    case Edit:
        if (m_phmv)
            m_phmv->ShowHeadViewWithIndex((m_phmv->CurrentIndex() + 1) % m_phmv->Count());
        if (m_table)
            m_table->beginEdit();
        break;
    case PlayAll:
        playAll();
        break;
    default:
        break;
    }
}

bool LocalSongListPage::handleHeadButton(PageHeadView*, ui::Button*, int) { return false; }

void LocalSongListPage::selectAllTapped(ui::Button* button)
{
    if (!m_table || m_table->cellInfos().isEmpty())
        return;
    m_table->selectAll(m_isSelectAll);
    if (button)
        button->setSelected(m_isSelectAll);
    m_isSelectAll = !m_isSelectAll;
}

void LocalSongListPage::playAll()
{
    if (!m_table)
        return;
    const auto rows = m_table->cellInfos();
    if (rows.isEmpty())
        return;
    g_playListType = playAllListType();
    MXCommonTools::playLocalSong(0, songOf(rows.first()), tableSongs());
}

void LocalSongListPage::setHeadViewStation(PageHeadView* bar)
{
    // Always back to the normal bar: the tab switch comes here from either bar.
    if (m_phmv && m_phmv->Count() > 0)
        m_phmv->ShowHeadViewWithIndex(0);
    if (m_table) {
        m_table->endEdit();
        m_table->selectAll(false);
    }
    if (bar) {
        if (ui::Button* all = bar->getButtonWithType(SelectAll))
            all->setSelected(false);
    }
    m_isSelectAll = true;
}

void LocalSongListPage::leaveEditModeQueued(PageHeadView* bar)
{
    QPointer<LocalSongListPage> self(this);
    QPointer<PageHeadView> target(bar);
    QTimer::singleShot(0, this, [self, target] {
        if (self)
            self->setHeadViewStation(target.data());
    });
}

QList<SongInfoPtr> LocalSongListPage::selectedSongs() const
{
    QList<SongInfoPtr> songs;
    if (!m_table)
        return songs;
    for (const auto& row : m_table->selectCellInfos()) {
        if (auto song = songOf(row))
            songs << song;
    }
    return songs;
}

bool LocalSongListPage::hasSelection() const { return m_table && !m_table->selectCellInfos().isEmpty(); }

void LocalSongListPage::didClickRowWhenEdit(int, const CellInfoPtr&)
{
    if (!m_table || !m_edit)
        return;
    const bool all = m_table->selectCellInfos().size() == m_table->cellInfos().size();
    if (ui::Button* button = m_edit->getButtonWithType(SelectAll))
        button->setSelected(all);
    m_isSelectAll = !all;
}

void LocalSongListPage::showRowsOrPlaceholder(bool hasRows)
{
    if (m_table)
        m_table->setHidden(!hasRows);
    if (!hasRows) {
        addNoMusicView();
        return;
    }
    if (m_noMusic) {
        m_noMusic->removeFromSuperview();
        m_noMusic->deleteLater();
        m_noMusic = nullptr;
    }
}

void LocalSongListPage::fillOnceLoaded(std::function<void()> load)
{
    if (m_table)
        m_table->setHidden(true);
    if (m_loading)
        return;
    m_loading = true;
    QPointer<LocalSongListPage> self(this);
    OperationQueue::dispatchGlobal([self, load = std::move(load)] {
        load();
        platform::performOnMain([self] {
            if (!self)
                return;
            self->m_loading = false;
            self->fillContent();
        });
    });
}

void LocalSongListPage::addNoMusicView()
{
    if (m_noMusic) {
        m_noMusic->removeFromSuperview();
        m_noMusic->deleteLater();
    }
    m_noMusic = new HDLocalPlayListNoMusicView(HDLocalPlayListNoMusicView::frameOnPage(tableFrame(), view()), noMusicStyle());
    m_noMusic->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                   | ui::View::FlexibleBottomMargin);
    if (auto* host = dynamic_cast<HDLocalPlayListNoMusicViewDelegate*>(this))
        m_noMusic->setDelegate(host);
    view()->addSubview(m_noMusic);
}

void LocalSongListPage::showLoadingTip()
{
    removeLoadingTip();
    ui::View* v = view();
    m_loadingTip = LocalTips::addLoadingTip(v);
}

void LocalSongListPage::removeLoadingTip()
{
    if (!m_loadingTip)
        return;
    m_loadingTip->removeFromSuperview();
    m_loadingTip->deleteLater();
    m_loadingTip = nullptr;
}

void LocalSongListPage::playRow(int row, const CellInfoPtr& cellInfo, bool firstPlayRestarts)
{
    const SongInfoPtr song = songOf(cellInfo);
    if (!song || !m_table)
        return;
    const bool first = g_isFirstPlayLocalMusic.load();
    if (!MXCommonTools::isPlayingSong(song))
        MXCommonTools::playLocalSong(row, song, tableSongs());
    else if (first && firstPlayRestarts)
        MXCommonTools::playNetListSong(row, song, tableSongs());
    else if (first)
        MXCommonTools::playLocalSong(row, song, tableSongs());
    else if (PlayEngine* engine = PlayEngine::instance())
        engine->playOrPauseAudio();
    g_isFirstPlayLocalMusic = false;
    g_playListType = playListType();
}

void LocalSongListPage::topViewWillSwitch()
{
    if (m_edit)
        setHeadViewStation(m_edit);
}

void LocalSongListPage::relayoutPortrait() { relayout(portraitSpaceStyle()); }

void LocalSongListPage::relayoutLanscape() { relayout(0); }

void LocalSongListPage::relayout(int spaceStyle)
{
    if (m_phmv)
        m_phmv->SetSpaceStyle(spaceStyle);
    for (PageHeadView* bar : {m_normal.data(), m_edit.data()}) {
        if (!bar)
            continue;
        bar->setLeftSpace(30);
        bar->setRightSpace(30);
        bar->ReLayoutSubView();
    }
    if (m_table)
        m_table->refreshNow();
}
