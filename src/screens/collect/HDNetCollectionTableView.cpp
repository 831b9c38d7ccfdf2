/*
 * Shows the cloud lists as tiles, several to a table row, and turns taps into delegate calls. The
 * owner fills the items between beginAddCellInfo and endAddCellInfo, and the reload that follows
 * makes the table ask for rows, which setCellConten fills tile by tile. A tile's index is its
 * position in the item list, and index 0 is barred from renaming and deleting throughout. Covers
 * come from the shared cover store; this code reads them but requests none.
 */
#include "screens/collect/HDNetCollectionTableView.h"

#include "commonview/CollectionGridTile.h"
#include "foundation/MXCommonTools.h"
#include "screens/collect/CollectArtwork.h"
#include "commonview/CollectionTableViewDelegate.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "ui/Button.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {
const QString kCollectionCellId = QStringLiteral("SimpleTableView");

// The loading picture under a clear cover, the band from 104.
CollectionGridTile::Look tileLook()
{
    CollectionGridTile::Look look;
    look.underlay = CollectArtwork::named(QStringLiteral("collectionLoadingscapeNomalImage.png"));
    look.bandTop = 104;
    return look;
}
} // namespace

HDNetCollectionTableView::HDNetCollectionTableView(const QRectF& frame)
    : ui::View(frame)
{
    m_cellItems.reserve(50);
    m_table = new ui::TableView(QRectF(0, 0, frame.width(), frame.height()));
    m_table->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f6ef")));
    m_table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_table->setRowHeight(kRowHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    addSubview(m_table);
}

HDNetCollectionTableView::~HDNetCollectionTableView()
{
    // The table still exists when this body ends, so it must lose its pointers to the grid before
    // the grid's members go.
    m_table->setDataSource(nullptr);
    m_table->setDelegate(nullptr);
}

void HDNetCollectionTableView::setEditStation(bool editing)
{
    // The delete buttons are set up while tiles are built, so a mode change shows only after a
    // reload.
    m_isEditing = editing;
    refreshNow();
}

// The reload also applies a new number of tiles per row, since setRowItemNumber only stores it.
// Call that one first when both change.
void HDNetCollectionTableView::setMXFrame(const QRectF& frame)
{
    setFrame(frame);
    m_table->setFrame(QRectF(0, 0, frame.width(), frame.height()));
    refreshNow();
}

void HDNetCollectionTableView::endAddCellInfo()
{
    // Without a beginAddCellInfo before it this does nothing; addCellInfos itself never reloads,
    // so a batch costs one reload.
    if (!m_isAdding)
        return;
    m_isAdding = false;
    refreshNow();
}

void HDNetCollectionTableView::refreshNow() { m_table->reloadData(); }

void HDNetCollectionTableView::SimpleDelegate()
{
    m_table->setDataSource(this);
    m_table->setDelegate(this);
}

void HDNetCollectionTableView::setMXcontentSize(const QSizeF& size) { m_table->setContentSize(size); }

int HDNetCollectionTableView::numberOfRows(ui::TableView*, int)
{
    // Guards the division below against zero tiles per row.
    if (m_rowItems <= 0)
        return 0;
    // Rounds up so that a part-filled last row counts: 7 items at 3 per row give (7 + 2) / 3 = 3
    // rows, and no items give 2 / 3 = 0.
    return int((m_cellItems.size() + m_rowItems - 1) / m_rowItems);
}

ui::TableViewCell* HDNetCollectionTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    auto* cell = table->dequeueReusableCell(kCollectionCellId);
    if (!cell) {
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, kCollectionCellId);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    }
    // A reused cell still holds the tiles of its former row, which would lie under the new ones.
    for (ui::View* old : cell->contentView()->subviews())
        delete old;
    const bool three = m_rowItems == 3;
    for (int j = 0; j < m_rowItems; ++j) {
        // The item index runs on across rows: at 3 per row, row 2 holds items 6, 7 and 8, and its
        // third tile starts at x = 2 * 178 = 356.
        const QRectF frame = three ? QRectF(j * 178, 0, 178, 176) : QRectF(j * 183, 0, 183, 178);
        setCellConten(cell->contentView(), frame, path.row * m_rowItems + j);
    }
    cell->setBackgroundColor(Qt::transparent);
    return cell;
}

void HDNetCollectionTableView::setCellConten(ui::View* content, const QRectF& frame, int index)
{
    // Slots past the last item in the final row stay empty.
    if (index >= m_cellItems.size())
        return;
    const NetCollectionItemInfo& info = m_cellItems[index];
    auto* tile = new CollectionGridTile(frame, tileLook());
    ui::Button* remove = tile->itemBtnTwo();
    remove->setHidden(!m_isEditing || index == 0);
    if (m_isEditing && index != 0) {
        remove->setTag(index);
        remove->setBackgroundImage(CollectArtwork::named(QStringLiteral("collectionDelect_nomal.png")));
        remove->setBackgroundImage(CollectArtwork::named(QStringLiteral("collectionDelect_Click.png")),
                                   ui::Control::Highlighted);
        remove->addTarget(ui::Control::TouchUpInside, [this, index] { clickDelectBtn(index); }, tile);
    }
    tile->collectionLabel()->setText(info.localItemTitle);
    tile->collectionsongsCountLabel()->setText(QStringLiteral("%1首").arg(info.localItemSongsCount));
    ui::Button* cover = tile->itemBtnOne();
    cover->setTag(index);
    cover->addTarget(ui::Control::TouchUpInside, [this, index] { clickBtn(index); }, tile);

    auto* store = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
    QImage picture;
    // A picture needs a record with a non-empty path and an image that the store can return. If
    // one of these is missing, the tile gets the placeholder until a later reload finds the cover.
    if (store->listPicisHave(info.localItemTitle))
        if (const auto record = store->getCollectionItemInfoForListName(info.localItemTitle);
            record && !record->imageSavepath.isEmpty())
            picture = store->getColletionImageForCach(record->imageSavepath);
    if (!picture.isNull()) {
        cover->setBackgroundImage(picture);
        cover->setBackgroundImage(picture, ui::Control::Highlighted);
    } else {
        cover->setBackgroundImage(CollectArtwork::named(QStringLiteral("collectionLoadingscapeNomalImage.png")));
        cover->setBackgroundImage(CollectArtwork::named(QStringLiteral("collectionLoadingPonitClickImage.png")),
                                  ui::Control::Highlighted);
    }
    content->addSubview(tile);
}

void HDNetCollectionTableView::clickBtn(int index)
{
    CollectionTableViewDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    // In edit mode a tap on tile 0 does nothing, because that list can't be renamed.
    if (!m_isEditing)
        delegate->returnNextViewItemTag(index);
    else if (index != 0)
        delegate->returnRenameItemTag(index);
}

void HDNetCollectionTableView::clickDelectBtn(int index)
{
    m_delectIndexNumber = index;
    if (index != 0 && m_delegate.get())
        m_delegate.get()->returnDelectItemTag(index);
}
