/*
 * Shows one class of singers as a sectioned grid, with several tiles packed into each table row.
 * make() takes the list from the shared source or asks for it; the answer comes back through
 * DataRe, which reloads the table, or through the error callback, which puts up the retry view.
 * Each tile's button carries a tag and a section, and clickBtn uses the two to find the singer in
 * the current list again. The number of tiles per row drives row counts, frames and tags alike, so
 * a change to it takes effect only with a reload.
 */
#include "screens/singer/HDSingerTableView.h"

#include "commonview/HDTipsView.h"
#include "commonview/MXButton.h"
#include "commonview/NetErroViewBase.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "onlinelist/HDNetListData.h"
#include "platform/MainThread.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HomeTiles.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/singer/HDSingerListViewController.h"
#include "screens/singer/SingerListTableViewCellItem.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/RealtimeMonitor.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QFontMetricsF>

// The source must already be set to the wanted class, because the class id passed here is not
// used. Registering as delegate needs a shared pointer to the table, which does not exist during
// construction, so it happens here and not in the constructor.
std::shared_ptr<HDSingerTableView> HDSingerTableView::make(const QString& title, int)
{
    std::shared_ptr<HDSingerTableView> table(new HDSingerTableView(title));
    table->m_listData = HDSingerListData::initNewSingerListsData();
    table->m_listData->setDelegate(table);
    table->m_singerResponer = table->m_listData->getAllRip();
    if (!table->m_singerResponer) {
        table->m_listData->HttpAllrip();
        table->m_isNeedShow = true;
    } else {
        table->m_isNeedShow = false;
    }
    return table;
}

HDSingerTableView::HDSingerTableView(const QString& title)
    : MubixHDViewController(title)
{
}

HDSingerTableView::~HDSingerTableView()
{
    // An error view no view shows belongs to nobody else.
    if (m_noNetAlert && !m_noNetAlert->superview())
        delete m_noNetAlert.data();
}

void HDSingerTableView::viewDidLoad()
{
    const bool portrait = MubixHDRootViewController::isScreenPortrait();
    view()->setFrame(portrait ? QRectF(0, 0, 558, 1024 - 115) : QRectF(0, 0, 769, 768 - 115));
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#eae6e1")));
    m_tableView = HomeTiles::gridTable(view()->bounds(), this, this);
    view()->addSubview(m_tableView);
    // This overwrites an earlier setRowItemNumber, so callers set their count after the view has
    // loaded.
    m_singerlistRowItemNumber = 3;
    m_loadingTip = HomeTiles::loadingTip(view()->size());
    // The tip shows only if make() had to send a request; it is added after the table and so lies
    // on top of it.
    m_loadingTip->setHidden(!m_isNeedShow);
    view()->addSubview(m_loadingTip);
    if (m_singerResponer)
        m_tableView->reloadData();
}

void HDSingerTableView::requestDataAgainIfNeed()
{
    if (m_singerResponer)
        return;
    // The source is shared and holds the delegate last set, which may be a table made later. This
    // table must register again before asking, or the answer would go to the other one.
    m_listData->setDelegate(shared_from_this());
    m_listData->HttpAllrip();
}

void HDSingerTableView::setMXFrame(const QRectF& frame)
{
    // The table view is made in viewDidLoad, so the view has to be loaded before this is called.
    view()->setFrame(frame);
    m_tableView->setFrame(frame.x(), 0, frame.width(), frame.height());
}

void HDSingerTableView::setMXcontentSize(const QSizeF& size) { m_tableView->setContentSize(size); }

void HDSingerTableView::SimpleDelegate()
{
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void HDSingerTableView::refreshNow()
{
    if (m_tableView)
        m_tableView->reloadData();
}

QList<std::shared_ptr<HDSingerInfo>> HDSingerTableView::sectionAt(int section) const
{
    // With no list yet or a section out of range the result is an empty list, so callers need only
    // compare their tag with its size.
    if (!m_singerResponer || section < 0 || section >= m_singerResponer->sectionSingerInfoArry.size())
        return {};
    return m_singerResponer->sectionSingerInfoArry.at(section);
}

// --- source ---

void HDSingerTableView::DataRe(const std::shared_ptr<HDSingerListResponer>& list)
{
    // The tip and the table view are used without a null check, so the view must be loaded before
    // a list is delivered.
    m_loadingTip->setHidden(true);
    m_singerResponer = list;
    if (m_noNetAlert)
        m_noNetAlert->setHidden(true);
    m_tableView->setHidden(false);
    m_tableView->reloadData();
    reportList(true);
}

void HDSingerTableView::GetNewSingerListDataErrReWithErrString(const QString& error)
{
    // The table may be gone by the time the block runs, so the block checks a guarded pointer
    // before touching it.
    QPointer<HDSingerTableView> self(this);
    platform::performOnMain(
        [self, error] {
            if (!self)
                return;
            self->m_loadingTip->setHidden(true);
            self->showErrorView(error);
        },
        true);
    reportList(false);
}

// Monitor event 22 (an online list), sent only while the network is up.
void HDSingerTableView::reportList(bool loaded)
{
    if (ServiceEnvironment::instance()->isNetConnected())
        RealtimeMonitor::realtimeMonitor()->sendMonitor(kListEvent, loaded ? 1 : 0, 0);
}

void HDSingerTableView::showErrorView(const QString& error)
{
    // The error view is made once and then shown or hidden; DataRe hides it when a list arrives.
    if (m_noNetAlert) {
        m_noNetAlert->setHidden(false);
        return;
    }
    m_noNetAlert = NetErroViewBase::CreateTipView(view()->bounds(), error);
    m_noNetAlert->setAutoresizingMask(63);
    m_noNetAlert->setM_delegate(this);
    view()->addSubview(m_noNetAlert);
}

void HDSingerTableView::didViewClick(const ui::Touch&)
{
    if (m_singerResponer) {
        m_tableView->reloadData();
        m_isNeedShow = false;
        return;
    }
    // The error view stays up during the retry and goes only when DataRe receives a list.
    requestDataAgainIfNeed();
    m_isNeedShow = true;
}

// --- table ---

int HDSingerTableView::numberOfSections(ui::TableView*)
{
    return m_singerResponer ? int(m_singerResponer->titleArry.size()) : 0;
}

int HDSingerTableView::numberOfRows(ui::TableView*, int section)
{
    // The first section has two rows however few singers it holds; places without a singer stay
    // empty in setCellContent.
    if (section == 0)
        return 2;
    const int n = m_singerlistRowItemNumber;
    // Rounds up so that a partly filled last row counts: 10 singers at 4 per row give 13 / 4 = 3
    // rows. An empty section gives 0. The tile count must be above zero.
    return (int(sectionAt(section).size()) + n - 1) / n;
}

QStringList HDSingerTableView::sectionIndexTitles(ui::TableView*)
{
    return m_singerResponer ? m_singerResponer->titleArry : QStringList();
}

qreal HDSingerTableView::heightForRow(ui::TableView*, const ui::IndexPath& path)
{
    // A picture starts at 30 and is 150 high, so it ends exactly at the 180 of the first row; the
    // second row leaves 30 more below it.
    if (path.section == 0)
        return path.row == 0 ? 180 : 210;
    return 50;
}

ui::View* HDSingerTableView::viewForHeader(ui::TableView*, int section)
{
    auto* header = new ui::View(QRectF(0, 0, 320, 25));
    header->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#e5e0db")));
    auto* label = new ui::Label(QRectF(25, 2, 280, 22));
    label->setFont(UIFontMXFont::MXFontWithSize(15));
    label->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#888888")));
    // The first section gets a fixed heading in place of the list's own title. The list can be
    // read for the others because numberOfSections reports none without it.
    label->setText(section == 0 ? QStringLiteral("热门") : m_singerResponer->titleArry.value(section));
    header->addSubview(label);
    return header;
}

ui::TableViewCell* HDSingerTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    ui::TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("SimpleTableView"));
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, QStringLiteral("SimpleTableView"));
    // Tiles are rebuilt on each use, since a reused cell may come from another section or tile
    // count. Deletion is put off to the event loop, so a tile whose tap is still being handled is
    // not destroyed under its handler.
    const QList<ui::View*> old = cell->contentView()->subviews();
    for (ui::View* v : old) {
        v->removeFromSuperview();
        v->deleteLater();
    }
    const int n = m_singerlistRowItemNumber;
    for (int i = 0; i < n; ++i) {
        QRectF frame;
        if (path.section == 0)
            frame = QRectF(175 * i, 0, 175, 190);
        else
            frame = n == 3 ? QRectF(170 * i, 0, 170, 60) : QRectF(180 * i, 0, 180, 60);
        // The tag is the singer's position within the section: row 1 with 4 tiles per row and i =
        // 2 gives 6.
        setCellContent(cell->contentView(), frame, path.row * n + i, path.section);
    }
    cell->setBackgroundColor(Qt::transparent);
    return cell;
}

void HDSingerTableView::setCellContent(ui::View* content, const QRectF& frame, int tag, int section)
{
    const QList<std::shared_ptr<HDSingerInfo>> singers = sectionAt(section);
    if (tag >= singers.size())
        return;
    const auto& singer = singers.at(tag);
    if (section != 0) {
        auto* item = SingerListTableViewCellItem::initTableViewCellItem(frame);
        item->titleLabel()->setText(singer->singerName);
        item->introduceLabel()->setText(QStringLiteral("(%1首)").arg(singer->singerSongCount));
        const QFontMetricsF metrics(item->titleLabel()->font());
        // The count follows the name directly, but no further than the title label's width. In a
        // label 100 wide, a name of 60 puts the count at 65 and one of 130 puts it at 105.
        const qreal w = qMin(metrics.horizontalAdvance(singer->singerName), item->titleLabel()->width());
        item->introduceLabel()->setFrame(w + 5, 5, 45, 20);
        MXButton* button = item->itemBtnOne();
        button->setTag(tag);
        button->setSection(section);
        button->addTarget(
            ui::Control::TouchUpInside, [this, button] { clickBtn(button); }, item);
        content->addSubview(item);
        return;
    }
    // Two rows of three or four pictures, hence 6 or 8 hot singers at most.
    if (tag >= (m_singerlistRowItemNumber == 3 ? 6 : 8))
        return;
    auto* item = SingerListTableViewCellItem::initHotTableViewCellItem(frame);
    item->titleLabel()->setText(singer->singerName);
    MXButton* button = item->itemBtnOne();
    button->setTag(tag);
    button->setSection(0);
    button->addTarget(
        ui::Control::TouchUpInside, [this, button] { clickBtn(button); }, item);
    const QImage head = m_icons.memory(singer->imgURL);
    if (!head.isNull()) {
        item->itemBtnOne()->setBackgroundImage(head);
    } else {
        QPointer<HDSingerTableView> self(this);
        // The flag is true only while the table is neither dragged nor slowing down. The callback
        // looks the button up by tag when the picture arrives, because a reload may have put a new
        // tile there in the meantime.
        m_icons.load(tag, singer->imgURL, !m_tableView->isDragging() && !m_tableView->isDecelerating(),
                     [self](int t, const QImage& loaded) {
                         if (self && self->m_items.value(t))
                             self->m_items.value(t)->setBackgroundImage(loaded);
                     });
    }
    m_items.insert(tag, item->itemBtnOne());
    content->addSubview(item);
}

// The singer is the one at the button's tag in the button's section.
void HDSingerTableView::clickBtn(const MXButton* sender)
{
    if (!HDSingerListViewController::SingerCanClick || !sender)
        return;
    const int section = sender->section();
    const int tag = sender->tag();
    const QList<std::shared_ptr<HDSingerInfo>> singers = sectionAt(section);
    // The list may have changed since the tile was built, so the tag is checked against the
    // current one.
    if (tag < 0 || tag >= singers.size())
        return;
    const auto singer = singers.at(tag);
    // Name and id together form the code under which the list is registered; the page opened below
    // gets the same code.
    const QString code = singer->singerName + singer->singerId;
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(code, 13, nullptr);
    registry->setTID(singer->singerId.toInt(), QString(), 0);
    // Ids and counts are held as text, and text that is not a number becomes 0 here. Only hot
    // tiles load pictures, so the image passed for another singer may be null.
    HDRazOdezoListViewController::openSingerList(singer->singerName, singer->singerId.toInt(),
                                                 singer->singerSongCount.toInt(), singer->singerAlbumCount.toInt(),
                                                 code, m_icons.memory(singer->imgURL));
    // Closes the gate so that a second tap cannot open another page; topViewWillAppear of the list
    // controller opens it again.
    HDSingerListViewController::SingerCanClick = false;
}
