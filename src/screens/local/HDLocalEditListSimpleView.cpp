/*
 * Turns the base table's edit rows into this page's layout and keeps at most one row open for its
 * menu. The base class makes the cell, and cellForRow then moves, recolours and badges its views;
 * outside edit mode the base row goes out unchanged. The index of the open row ties heightForRow
 * to didMenuItemClick.
 */
#include "screens/local/HDLocalEditListSimpleView.h"

#include "commonview/HDSimpleTableViewCell.h"
#include "commonview/SkinManager.h"
#include "commonview/SongRowArtwork.h"
#include "foundation/MXCommonTools.h"
#include "ui/ImageView.h"

#include <cmath>

namespace {

// The badge in the skin's own variant (or plainly), placed by its size cut to whole points.
void placeBadge(ui::ImageView* badge)
{
    const QImage image = SongRowArtwork::skinned(QStringLiteral("hd_flag.png"));
    // cacheKey identifies the image data, so a cell already showing this badge is not given it
    // again.
    if (badge->image().cacheKey() != image.cacheKey())
        badge->setImage(image);
    const QSizeF size = ui::ImageView::pointSize(image);
    badge->setFrame(260, 19, std::trunc(size.width()), std::trunc(size.height()));
}

} // namespace

ui::TableViewCell* HDLocalEditListSimpleView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    ui::TableViewCell* made = HDEditSimpleTableView::cellForRow(table, path);
    auto* cell = qobject_cast<HDSimpleTableViewCell*>(made);
    if (!cell || !isEditing())
        return made;
    const SkinInfoPtr skin = SkinManager::curSkinInfo();
    if (skin && cell->selectedBackgroundView())
        cell->selectedBackgroundView()->setBackgroundColor(MXCommonTools::colorWithHexString(skin->cellselectcolor));
    // This page's rows place the check box and the title apart from the song table's edit rows.
    cell->checkView()->setCenter(QPointF(28, 25));
    cell->titleLabel()->setFrame(90, 0, 350, 50);
    cell->titleLabel()->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    cell->newFlagImageView()->setHidden(true);
    placeBadge(cell->hdFlagImageView());
    const CellInfoPtr record = recordAt(path.row);
    const SongInfoPtr song = record ? songOf(record) : nullptr;
    // Set both ways for each row, as the cell may have served another song: 299 hides the badge,
    // 300 shows it, and so does a missing song hide it.
    cell->hdFlagImageView()->setHidden(!song || song->bitrate() < kHqBitrate);
    return made;
}

// The test for row >= 0 keeps a negative row from matching the -1 that means no open row.
qreal HDLocalEditListSimpleView::heightForRow(ui::TableView*, const ui::IndexPath& path)
{
    // -1: the table's own height of 50.
    return path.row >= 0 && path.row == m_selectedCellIndexPathRow ? kExpandedRowHeight : -1;
}

void HDLocalEditListSimpleView::setSelectedCellIndexPathRow(int row)
{
    m_selectedCellIndexPathRow = row;
    mxreload();
}

void HDLocalEditListSimpleView::didMenuItemClick(const QVariant& menuItem)
{
    const int row = m_selectedCellIndexPathRow;
    if (row < 0)
        return;
    // The index was copied first because closing overwrites it with -1. The delegate is told last,
    // when the row is already closed.
    setSelectedCellIndexPathRow(-1);
    if (HDSimpleTableViewDelegate* delegate = delegateForCalls())
        delegate->didMenuItemClick(menuItem, row, recordAt(row));
}
