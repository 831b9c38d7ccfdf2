/*
 * Shows the local play lists as rows of tiles in a table and passes taps on to a delegate. The
 * owner fills the item list between beginAddCellInfo and endAddCellInfo, and the latter reloads
 * the table. The table then asks this view for rows, and each row is filled with new tiles built
 * from the items. The edit flag decides both whether tiles show a delete badge and what a tap on a
 * cover means.
 */
#include "screens/local/HDCollectionSimpleTableView.h"

#include "commonview/WidgetArtwork.h"
#include "commonview/CollectionTableViewDelegate.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {

const QString kCellId = QStringLiteral("CollectionTableViewCell");

// The list's cover from the cover loader's cache, or a null image.
QImage coverOf(const QString& listName)
{
    // A missing loader, an unknown list or an empty path gives a null image, which fillTile
    // replaces with the placeholder pictures.
    auto* loader = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance();
    if (!loader || !loader->listPicisHave(listName))
        return {};
    const auto info = loader->getCollectionItemInfoForListName(listName);
    if (!info || info->imageSavepath.isEmpty())
        return {};
    return loader->getColletionImageForCach(info->imageSavepath);
}

// A 152 x 154 frame picture around a cover of the paper colour.
CollectionGridTile::Look tileLook()
{
    CollectionGridTile::Look look;
    look.underlay = WidgetArtwork::named(QStringLiteral("playListViewRadio-normal.png"));
    look.underlaySize = QSizeF(152, 154);
    look.bandTop = 105;
    look.coverColor = QColor(0xd8, 0xd3, 0xcb);
    return look;
}

} // namespace

HDCollectionSimpleTableView::HDCollectionSimpleTableView(const QRectF& frame)
    : ui::View(frame)
{
    m_table = new ui::TableView(QRectF(0, 0, frame.width(), frame.height()));
    m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    addSubview(m_table);
    // Loaded once here and shared by all tiles, as tiles are rebuilt on every reload.
    m_coverNormal = WidgetArtwork::named(QStringLiteral("collectionLoadingscapeNomalImage.png"));
    m_coverClick = WidgetArtwork::named(QStringLiteral("collectionLoadingPonitClickImage.png"));
    m_deleteNormal = WidgetArtwork::named(QStringLiteral("collectionDelect_nomal.png"));
    m_deleteClick = WidgetArtwork::named(QStringLiteral("collectionDelect_Click.png"));
}

void HDCollectionSimpleTableView::setMXFrame(const QRectF& frame)
{
    setFrame(frame);
    m_table->setFrame(0, 0, frame.width(), frame.height());
    // Lays the rows out anew. setRowItemNumber does not reload by itself, so a new tile count set
    // before this call takes effect here.
    mxreload();
}

void HDCollectionSimpleTableView::setEditStation(bool editing)
{
    m_editing = editing;
    // Badges are set up only while tiles are built, so the change of mode needs a reload.
    mxreload();
}

void HDCollectionSimpleTableView::endAddCellInfo()
{
    // Reloads only after a beginAddCellInfo; a second call in a row does nothing.
    if (!m_adding)
        return;
    m_adding = false;
    mxreload();
}

void HDCollectionSimpleTableView::mxreload() { m_table->reloadData(); }

CollectionGridTile* HDCollectionSimpleTableView::tileAt(int index) const
{
    for (const auto& tile : m_tiles) {
        // Tiles taken out of a cell live on until their deferred deletion. The superview check
        // keeps such a leftover from being returned in place of its successor with the same tag.
        if (tile && tile->tag() == index && tile->superview())
            return tile;
    }
    return nullptr;
}

int HDCollectionSimpleTableView::numberOfRows(ui::TableView*, int)
{
    // Rounds up: 9 items at 4 per row give (9 + 3) / 4 = 3 rows, and no items give 0.
    // setRowItemNumber keeps the divisor at 1 or more.
    return (int(m_items.size()) + m_rowItemNumber - 1) / m_rowItemNumber;
}

ui::TableViewCell* HDCollectionSimpleTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    ui::TableViewCell* cell = table->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new ui::TableViewCell(ui::TableViewCell::Style::Default, kCellId);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    }
    cell->setBackgroundColor(Qt::transparent);
    // A reused cell still holds the tiles of its former row. They are deleted later rather than at
    // once, because a reload may start from a tap handler of one of these very tiles.
    for (ui::View* old : cell->contentView()->subviews()) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    const bool narrow = m_rowItemNumber == 3;
    // Three tiles take 3 x 178 = 534 pt and four take 4 x 183 = 732 pt. Other counts use the wide
    // size too.
    const qreal w = narrow ? 178 : 183;
    const qreal h = narrow ? 176 : 178;
    for (int i = 0; i < m_rowItemNumber; ++i) {
        // With 4 tiles per row, the second tile of row 2 has index 2 * 4 + 1 = 9. The last row may
        // end early, when the items run out.
        const int index = path.row * m_rowItemNumber + i;
        if (index >= m_items.size())
            break;
        auto* tile = new CollectionGridTile(QRectF(w * i, 0, w, h), tileLook());
        fillTile(tile, index);
        cell->contentView()->addSubview(tile);
        m_tiles << tile;
    }
    // Pointers to deleted tiles have turned null; dropping them keeps the list from growing with
    // every reload.
    m_tiles.removeAll(nullptr);
    return cell;
}

void HDCollectionSimpleTableView::fillTile(CollectionGridTile* tile, int index)
{
    const LocalItemInfo& item = m_items.at(index);
    tile->setTag(index);
    // Handlers are added without removing earlier ones, which works because each tile is new and
    // filled once. The lambdas copy the index.
    ui::Button* badge = tile->itemBtnTwo();
    badge->setHidden(!m_editing);
    if (m_editing) {
        badge->setTag(index);
        badge->setBackgroundImage(m_deleteNormal);
        badge->setBackgroundImage(m_deleteClick, ui::Control::Highlighted);
        // Without the badge picture, a red button with a cross stands in for it.
        if (m_deleteNormal.isNull()) {
            badge->setTitle(QStringLiteral("×"));
            badge->setBackgroundColor(QColor(0xd9, 0x3b, 0x3b));
        }
        badge->addTarget(ui::Control::TouchUpInside, [this, index] { clickDelectBtn(index); }, this);
    }
    // Names typed by the user are plain text.
    tile->collectionLabel()->setText(item.localItemTitle);
    tile->collectionsongsCountLabel()->setText(QStringLiteral("%1首").arg(item.localItemSongsCount));
    ui::Button* cover = tile->itemBtnOne();
    cover->setTag(index);
    cover->addTarget(ui::Control::TouchUpInside, [this, index] { clickBtn(index); }, this);
    // Covers are looked up by list name. A found cover serves both button states, so it does not
    // change while pressed.
    const QImage image = coverOf(item.localItemTitle);
    cover->setBackgroundImage(image.isNull() ? m_coverNormal : image);
    cover->setBackgroundImage(image.isNull() ? m_coverClick : image, ui::Control::Highlighted);
}

void HDCollectionSimpleTableView::didSelectRow(ui::TableView* table, const ui::IndexPath& path)
{
    // Taps are handled by the tiles' buttons, so a row never stays selected.
    table->deselectRow(path, true);
}

void HDCollectionSimpleTableView::clickDelectBtn(int index)
{
    // Remembered even without a delegate, so that doHideViews can report the same tile again.
    m_delectIndexNumber = index;
    if (m_delegate)
        m_delegate->returnDelectItemTag(index);
}

void HDCollectionSimpleTableView::setMXcontentSize(const QSizeF& size) { m_table->setContentSize(size); }

void HDCollectionSimpleTableView::SimpleDelegate()
{
    m_table->setDataSource(this);
    m_table->setDelegate(this);
}

void HDCollectionSimpleTableView::removeCellItemIndex()
{
    m_cancelSelected = -2;
    m_selectedCellIndexPathRow = -1;
}

void HDCollectionSimpleTableView::doHideViews()
{
    if (m_delegate)
        m_delegate->returnDelectItemTag(m_delectIndexNumber);
}

void HDCollectionSimpleTableView::clickBtn(int index)
{
    if (!m_delegate)
        return;
    // The mode is read at the time of the tap, not when the tile was built.
    if (m_editing)
        m_delegate->returnRenameItemTag(index);
    else
        m_delegate->returnNextViewItemTag(index);
}
