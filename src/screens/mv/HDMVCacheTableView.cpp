/*
 * Lays a flat list of videos out as table rows of several tiles, where each tile carries its index
 * in that list for taps and deletions. The list is a copy that addCellInfos takes from the store,
 * and the rows are drawn from the copy. Both kinds of deletion pass through one confirmation
 * dialog: the request records what is to go, and the OK handler removes it from the store, the
 * disk and the copy, then reloads the table.
 */
#include "screens/mv/HDMVCacheTableView.h"

#include "catalogue/VivirPicDataRead.h"
#include "commonview/HDdelectAlertView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "library/MVPersistence.h"
#include "platform/NotificationCenter.h"
#include "screens/mv/HDMovieViewController.h"
#include "screens/mv/MVAddressResolver.h"
#include "screens/mv/MVArtwork.h"
#include "screens/mv/MVListTableViewCell.h"
#include "screens/mv/MVListTableViewCellItem.h"
#include "screens/mv/MVScreensLog.h"
#include "settings/PictureDecodeQueue.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QFile>
#include <QMetaObject>

namespace {
const QString kRow = QStringLiteral("SimpleTableView");
}

HDMVCacheTableView::HDMVCacheTableView(const QRectF& frame)
    : ui::View(frame)
{
    m_tableView = new ui::TableView(frame);
    m_tableView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_tableView->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    m_tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_tableView->setAllowsSelection(false);
    m_tableView->setRowHeight(182);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    addSubview(m_tableView);

    // The hint has the table's frame and is added after it, so it lies on top. It starts hidden
    // and changes only through showNoMVView and hideNoMVView.
    m_nomvView = new ui::View(frame);
    m_nomvView->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin
                                    | FlexibleBottomMargin);
    m_nomvView->setHidden(true);
    const qreal w = frame.width(), h = frame.height();
    // Picture and text are centred across the width. The picture ends 35 above half the height
    // (120 + 85 - 170) and the text begins 20 above it, which leaves a gap of 15.
    auto* picture = new ui::ImageView(QRectF(w / 2 - 95, h / 2 - 120 - 85, 190, 170));
    picture->setImage(MVArtwork::image(QStringLiteral("hd_nomv.png")));
    m_nomvView->addSubview(picture);
    auto* hint = new ui::Label(QRectF(w / 2 - 175, h / 2 - 20, 350, 40));
    hint->setText(QStringLiteral("进入MV播放页，可选择MV缓存到本地"));
    hint->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    hint->setBackgroundColor(Qt::transparent);
    hint->setFont(UIFontMXFont::boldMXFontWithSize(20));
    hint->setTextAlignment(Qt::AlignCenter);
    m_nomvView->addSubview(hint);
    addSubview(m_nomvView);
}

// The table holds plain pointers to this view and can still exist once this body has run, so both
// are cleared before the view's own part is gone.
HDMVCacheTableView::~HDMVCacheTableView()
{
    m_tableView->setDataSource(nullptr);
    m_tableView->setDelegate(nullptr);
}

// Takes a fresh copy of the store's list. The hint is not touched here: the caller looks at
// cellItems() and shows or hides it.
void HDMVCacheTableView::addCellInfos()
{
    m_cellItems = MVPersistence::shareInstance()->allMVItems();
    refreshNow();
}

void HDMVCacheTableView::refreshNow() { m_tableView->reloadData(); }

void HDMVCacheTableView::setMXFrame(const QRectF& frame)
{
    setFrame(frame);
    m_tableView->setFrame(frame.x(), 0, frame.width(), frame.height());
    refreshNow();
}

void HDMVCacheTableView::setMXcontentSize(const QSizeF& size) { m_tableView->setContentSize(size); }

void HDMVCacheTableView::SimpleDelegate()
{
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void HDMVCacheTableView::removeCellItemIndex()
{
    m_cancelSelected = -2;
    m_selectedCellIndexPathRow = -1;
}

void HDMVCacheTableView::doHideViews()
{
    if (CollectionTableViewDelegate* delegate = m_controlDelegate.get())
        delegate->returnDelectItemTag(m_delectIndexNumber);
}

// The delete buttons are made only while cellForRow builds a tile, so a change of mode needs a
// reload to add or drop them.
void HDMVCacheTableView::setEditStation(bool editing)
{
    m_isEditIng = editing;
    refreshNow();
}

void HDMVCacheTableView::showNoMVView() { m_nomvView->setHidden(false); }

void HDMVCacheTableView::hideNoMVView() { m_nomvView->setHidden(true); }

int HDMVCacheTableView::numberOfRows(ui::TableView*, int)
{
    if (m_cellItems.isEmpty() || m_rowItemNumber < 1)
        return 0;
    // Rounds up so that a part-filled last row counts: 7 videos at 3 to a row give (7 + 2) / 3 = 3
    // rows. The test above also keeps a row size of 0 from reaching the division.
    return (int(m_cellItems.size()) + m_rowItemNumber - 1) / m_rowItemNumber;
}

ui::TableViewCell* HDMVCacheTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    // The unchecked cast holds because only MVListTableViewCell rows are made under kRow; another
    // kind of row needs an identifier of its own. Rows are reused but tiles are not, so an old row
    // is emptied first.
    auto* row = static_cast<MVListTableViewCell*>(table->dequeueReusableCell(kRow));
    if (row)
        row->clearTiles();
    else
        row = new MVListTableViewCell(kRow, 180);
    for (int i = 0; i < m_rowItemNumber; ++i) {
        // Turns row and place into the index in the list: at 3 to a row, row 2 starts at 6. With 7
        // videos that row gets one tile and the loop stops at 7.
        const int k = path.row * m_rowItemNumber + i;
        if (k >= m_cellItems.size())
            break;
        const MVList& video = m_cellItems.at(k);
        // Three to a row use tiles 180 wide, any other number tiles 185 wide. Each tile starts
        // where the one before it ends.
        const QRectF frame = m_rowItemNumber == 3 ? QRectF(i * 180, 0, 180, 182) : QRectF(i * 185, 0, 185, 182);
        auto* tile = new MVListTableViewCellItem(frame, MVListTableViewCellItem::Layout::List);
        tile->titleLabel()->setText(video.filename);
        tile->introduceLabel()->setText(video.description);
        tile->itemBtnOne()->setTag(k);
        tile->itemBtnOne()->addTarget(
            ui::Control::TouchUpInside, [this, k] { clickBtn(k); }, tile);
        if (!video.imgurl.isEmpty()) {
            // Decoded off the main thread, for as long as the tile is shown.
            ui::Button* button = tile->itemBtnOne();
            PictureDecodeQueue::decodeFile(VivirPicDataRead::keptPicturePath(video.imgurl),
                                           MVListTableViewCellItem::thumbnailSize(), button,
                                           [button](const QImage& image) {
                                               // When the file can't be decoded the button keeps
                                               // the picture it has.
                                               if (!image.isNull())
                                                   button->setBackgroundImage(image);
                                           });
        }
        if (m_isEditIng) {
            auto* remove = new ui::Button(QRectF(34 - 13, 24 - 14, 26, 28));
            remove->setTag(k);
            remove->setImage(MVArtwork::image(QStringLiteral("collectionDelect_nomal.png")));
            remove->setImage(MVArtwork::image(QStringLiteral("collectionDelect_click.png")), ui::Control::Highlighted);
            remove->addTarget(
                ui::Control::TouchUpInside, [this, k] { deleteOneMV(k); }, tile);
            tile->addSubview(remove);
        }
        row->contentView()->addSubview(tile);
    }
    return row;
}

// In edit mode a tap on the tile does nothing, so a near miss of the delete button doesn't start
// playback. Otherwise the player is presented first and the delegate told afterwards.
void HDMVCacheTableView::clickBtn(int index)
{
    if (m_isEditIng || index < 0 || index >= m_cellItems.size())
        return;
    HDMovieViewController::present(m_cellItems.at(index), QStringLiteral("已缓存"));
    if (CollectionTableViewDelegate* delegate = m_controlDelegate.get())
        delegate->returnNextViewItemTag(index);
}

void HDMVCacheTableView::deleteOneMV(int index)
{
    if (index < 0 || index >= m_cellItems.size())
        return;
    // Only records the choice; nothing is deleted until the OK handler reads this index back.
    // doHideViews reports the same index.
    m_delectIndexNumber = index;
    askDelete(QStringLiteral("是否删除%1").arg(m_cellItems.at(index).filename), 1);
}

void HDMVCacheTableView::deleteAllMV() { askDelete(QStringLiteral("是否删除所有MV"), 0); }

// An open dialog is closed first, so there is one at a time and the marks belong to it. For
// oneOrAll, 1 means the video at m_delectIndexNumber; deleteAllMV passes 0 for the whole list.
void HDMVCacheTableView::askDelete(const QString& message, int oneOrAll)
{
    closeDialog();
    m_deleteAlertView = std::make_unique<HDdelectAlertView>(QStringLiteral("mv删除"));
    m_deleteAlertView->setHeadLableStr(QStringLiteral("删除提示"));
    m_deleteAlertView->MessageLabel()->setText(message);
    m_deleteOneOrAll = oneOrAll;
    m_deleteAlertView->setDelegate(this);
    m_deleteAlertView->showHdDelectAlerView();
}

void HDMVCacheTableView::closeDialog()
{
    if (!m_deleteAlertView)
        return;
    if (m_deleteAlertView->view())
        m_deleteAlertView->view()->removeFromSuperview();
    // The dialog's button is still on the stack: the dialog goes on the next turn.
    m_deleteAlertView.release()->deleteLater();
}

// The video's store rows and its kept file, then the notice.
void HDMVCacheTableView::deleteMV(const MVList& video)
{
    // The store finds the video by hash, while the file is named after the cleaned mvHash, so both
    // fields are needed.
    MVPersistence::shareInstance()->deleteMV(video.hash);
    const QString name = MVAddressResolver::cleanHash(video.mvHash);
    // An empty name or an absent file is no error. A file that can't be removed is logged, and the
    // notice is still posted because the store has already been told to drop the video.
    if (!name.isEmpty() && QFile::exists(MXCommonTools::MVFilePath(name))
        && !QFile::remove(MXCommonTools::MVFilePath(name)))
        qCWarning(lcMVScreens) << "cannot remove the kept video" << MXCommonTools::MVFilePath(name);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("mv_cache_change"));
}

void HDMVCacheTableView::doDelectAlertViewOkBtn(ui::Button*)
{
    if (m_deleteOneOrAll == 1) {
        // The index was checked when the question was asked, but the list can change while the
        // dialog is open.
        if (m_delectIndexNumber >= 0 && m_delectIndexNumber < m_cellItems.size()) {
            deleteMV(m_cellItems.at(m_delectIndexNumber));
            m_cellItems.removeAt(m_delectIndexNumber);
        }
    } else {
        // Walks a copy, because a receiver of the notice that deleteMV posts may refill
        // m_cellItems during the loop.
        const QList<MVList> all = m_cellItems;
        for (const MVList& video : all)
            deleteMV(video);
        m_cellItems.clear();
    }
    refreshNow();
    closeDialog();
}

void HDMVCacheTableView::doDelectAlertViewCancelBtn(ui::Button*) { closeDialog(); }
