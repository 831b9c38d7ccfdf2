/*
 * Shows the current play queue in a panel and starts the song whose row is tapped. No songs are
 * stored here: the table's questions and the refreshes read the queue afresh, so after a change it
 * is enough to reload. Notifications are passed to the main thread, where they refresh the whole
 * view, the rows or the station's picture. A tap moves the queue's index first and then starts the
 * engine, and the rows take their highlight from that index. The table and the radio view share
 * one rectangle and are swapped by their alpha.
 */
#include "screens/nowplaying/PlayListViewHD.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/NormalPlayQueue.h"
#include "playback/PlayMgr.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "playback/musicplayengine.h"
#include "screens/nowplaying/PlayListViewHDCell.h"
#include "screens/nowplaying/PlayViewImage.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QPointer>

namespace {

// Null until SharePlayListViewHD is first called, and again once that instance is destroyed.
PlayListViewHD* g_shared = nullptr;
const QString kIdentifier = QStringLiteral("normal");

// May be null; callers treat that as an empty queue.
PlayQueuePtr queue() { return PlayQueueMgr::playQueueMgr()->curPlayQueue(); }

} // namespace

// The constructor builds the views but leaves them unfilled, hence the RefreshView here. Later
// calls return the instance as it stands, without a refresh.
PlayListViewHD* PlayListViewHD::SharePlayListViewHD()
{
    if (!g_shared) {
        g_shared = new PlayListViewHD(QRectF(0, 0, 1024, 768));
        g_shared->RefreshView();
    }
    return g_shared;
}

void PlayListViewHD::resetShared()
{
    // The destructor already clears g_shared, and deleting null does nothing, so this can be
    // called at any time. The next SharePlayListViewHD builds a new view, so pointers kept from
    // before must be dropped.
    delete g_shared;
    g_shared = nullptr;
}

PlayListViewHD::PlayListViewHD(const QRectF& frame)
    : ui::View(frame)
{
    // Alpha 90 of 255 is about 35% black, which dims whatever lies behind the panel.
    setBackgroundColor(QColor(0, 0, 0, 90));
    m_centerView = new ui::View(QRectF(0, 0, 560, 600));
    m_centerView->setBackgroundColor(Qt::white);
    m_centerView->setClipsToBounds(true);
    m_topView = new ui::View(QRectF(0, 0, 560, 56));
    m_topView->setBackgroundColor(QColor(0xf4, 0xf2, 0xee));
    m_labelTitle = new ui::Label(QRectF(70, 0, 420, 56));
    m_labelTitle->setFont(UIFontMXFont::MXFontWithSize(20));
    m_labelTitle->setTextAlignment(Qt::AlignCenter);
    m_labelTitle->setTextColor(QColor(0x33, 0x33, 0x33));
    auto* back = new ui::Button(QRectF(8, 6, 44, 44));
    back->setTitle(QStringLiteral("返回"));
    back->setTitleColor(QColor(0x0e, 0xa9, 0xe4));
    back->addTarget(ui::Control::TouchUpInside, [this] { BackButtonUpInside(); }, this);
    ui::EscapeKey::answerWith(back);
    m_topView->addSubview(m_labelTitle);
    m_topView->addSubview(back);
    // The title bar's 56 and the table's 544 add up to the panel's 600; change them together. At
    // 44 a row, a little over 12 rows fit.
    m_tableView = new ui::TableView(QRectF(0, 56, 560, 544));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_radioView = new ui::View(QRectF(0, 56, 560, 544));
    m_radioLabel = new ui::Label(QRectF(20, 330, 520, 30));
    m_radioLabel->setTextAlignment(Qt::AlignCenter);
    m_radioLabel->setTextColor(QColor(0x33, 0x33, 0x33));
    m_radioIconView = new ui::ImageView(QRectF(180, 100, 200, 200));
    m_radioView->addSubview(m_radioIconView);
    m_radioView->addSubview(m_radioLabel);
    m_radioView->setAlpha(0);
    // The cast gives the braced list a single element type, without which the loop would not
    // compile.
    for (ui::View* v : {m_topView, static_cast<ui::View*>(m_tableView), m_radioView})
        m_centerView->addSubview(v);
    addSubview(m_centerView);
    layoutSubviews();
    OtherInit();
}

PlayListViewHD::~PlayListViewHD()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    // The constructor is public, so a view other than the shared one may be going away; that one
    // must leave the pointer alone.
    if (g_shared == this)
        g_shared = nullptr;
}

void PlayListViewHD::OtherInit()
{
    auto center = platform::NotificationCenter::defaultCenter();
    QPointer<PlayListViewHD> self(this);
    // The view can be deleted between the notification and the moment the work runs, so the
    // guarded pointer is checked inside the posted work, not before posting.
    const auto onMain = [self](std::function<void(PlayListViewHD&)> work) {
        platform::performOnMain([self, work] {
            if (self)
                work(*self);
        });
    };
    center->addObserver(QStringLiteral("play_queue_content_changed"), this,
                        [onMain](const QString&, const QVariantMap&) { onMain([](PlayListViewHD& v) { v.RefreshView(); }); });
    center->addObserver(QStringLiteral("show_current_song_title"), this, [onMain](const QString&, const QVariantMap&) {
        // The song count and the radio panel are unaffected by a new title, so reloading the rows
        // is enough to move the highlight.
        onMain([](PlayListViewHD& v) { v.m_tableView->reloadData(); });
    });
    center->addObserver(QStringLiteral("Radio_Icon_DownLoad_Finish"), this, [onMain](const QString&, const QVariantMap&) {
        onMain([](PlayListViewHD& v) {
            const PlayQueuePtr q = queue();
            const QString playing = QStringLiteral("正在播放:%1").arg(PlayQueueMgr::playQueueMgr()->curRadioName());
            // The picture is set only while the label names the current station, so a late one
            // does not land beside another name. The text must be built exactly as in RefreshView
            // or the two never match.
            if (q && v.m_radioLabel->text() == playing)
                v.m_radioIconView->setImage(q->image());
        });
    });
}

// In a 1024 by 768 view the 560 by 600 panel goes to (232, 84). Each run centres it again,
// replacing a position given by SetPlayListPoint.
void PlayListViewHD::layoutSubviews()
{
    const QSizeF panel = m_centerView->size();
    m_centerView->setFrame(QRectF(QPointF((width() - panel.width()) / 2, (height() - panel.height()) / 2), panel));
}

void PlayListViewHD::SetPlayListPoint(const QPointF& point)
{
    m_centerView->setFrame(QRectF(point, m_centerView->size()));
}

void PlayListViewHD::RefreshView()
{
    const PlayQueuePtr q = queue();
    m_labelTitle->setText(QStringLiteral("播放队列 (%1)").arg(q ? q->songs().size() : 0));
    m_tableView->reloadData();
    // For radio the title set above is replaced by one without a count.
    if (PlayQueueMgr::playQueueMgr()->queueType() == PlayQueueBase::TypeRadio) {
        m_radioView->setAlpha(1);
        m_tableView->setAlpha(0);
        m_labelTitle->setText(QStringLiteral("播放队列"));
        m_radioLabel->setText(QStringLiteral("正在播放:%1").arg(PlayQueueMgr::playQueueMgr()->curRadioName()));
        m_radioIconView->setImage(q ? q->image() : QImage());
    } else {
        m_radioView->setAlpha(0);
        m_tableView->setAlpha(1);
    }
}

void PlayListViewHD::ScrollToNowPlay()
{
    const PlayQueuePtr q = queue();
    const int i = q ? q->curPlayIndex() : 0;
    // Index 0 or a missing queue leaves the scroll position as it is. With 10 rows, only 1 to 9
    // scroll.
    if (i > 0 && i < m_tableView->numberOfRowsInSection(0))
        m_tableView->scrollToRow({0, i}, ui::TableView::ScrollPosition::Middle, false);
}

void PlayListViewHD::BackButtonUpInside()
{
    // The callback runs while the view is still in its host. The view is removed, not deleted, so
    // it can be added again.
    if (m_onRemove)
        m_onRemove(this);
    removeFromSuperview();
}

int PlayListViewHD::numberOfRows(ui::TableView*, int)
{
    const PlayQueuePtr q = queue();
    return q ? q->songCount() : 0;
}

ui::TableViewCell* PlayListViewHD::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    // A reused cell still carries its former row's state, so every property is set below, for a
    // null song too.
    auto* cell = qobject_cast<PlayListViewHDCell*>(table->dequeueReusableCell(kIdentifier));
    if (!cell)
        cell = new PlayListViewHDCell(kIdentifier, table->width(), kRowHeight);
    const PlayQueuePtr q = queue();
    const SongInfoPtr song = q ? q->songInfoForIndex(path.row) : nullptr;
    cell->setSong(song);
    cell->setRowIndex(path.row + 1);
    cell->setIsHeight(q && path.row == q->curPlayIndex());
    cell->setIsInsertPlay(song && song->isPrioritySong());
    return cell;
}

void PlayListViewHD::didSelectRow(ui::TableView*, const ui::IndexPath& path)
{
    const PlayQueuePtr q = queue();
    // The queue may have shrunk since the rows were loaded.
    if (!q || path.row >= q->songCount())
        return;
    const SongInfoPtr song = q->songInfoForIndex(path.row);
    // The index is compared as well because a song can be queued twice: tapping the other copy
    // plays that copy instead of pausing.
    if (MXCommonTools::isPlayingSong(song) && path.row == q->curPlayIndex()) {
        PlayMgr::shareInstance()->PlayOrPause();
        return;
    }
    // Must come before anything that reloads the rows, since cellForRow highlights the row at this
    // index.
    q->setCurPlayIndex(path.row);
    if (q->queueType() == PlayQueueBase::TypeNormal)
        if (auto normal = std::dynamic_pointer_cast<NormalPlayQueue>(q))
            normal->clearAllPriorityFlag();
    MXCommonTools::notifyShowCurrentSongTitle(song->musictitle());
    musicplayengine::CreateSingleton()->prePlay(song, song->isOnline());
}
