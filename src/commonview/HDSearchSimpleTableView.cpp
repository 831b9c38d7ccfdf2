/*
 * Lays out search results as a table with an optional singer row above the songs and a load-more
 * row below them. The row count, the cell builder and the tap handler each translate between table
 * rows and record indexes on their own, from recordCount(), isSinger() and isEditing(), so a
 * layout change has to reach all three, plus the row height and the paging count. In edit mode
 * both extra rows vanish and a table row equals its record index. The singer's picture is decoded
 * separately and set on the image view when it arrives.
 */
#include "commonview/HDSearchSimpleTableView.h"

#include "commonview/CommonViewLog.h"
#include "commonview/HDSimpleTableViewCell.h"
#include "commonview/SearchResultSingerCell.h"
#include "commonview/SongRowArtwork.h"
#include "foundation/MXCommonTools.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "settings/PictureDecodeQueue.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <QPointer>

namespace {
const QString kSingerCellId = QStringLiteral("singerheadSimpleTableView");
// Song rows under the singer row are pooled apart from the plain ones.
const QString kSongUnderSingerCellId = QStringLiteral("SimpleTableViewSearch");
}

HDSearchSimpleTableView::HDSearchSimpleTableView(const QRectF& frame)
    : HDSmallSimpleTableView(frame)
{
    // Search results mark every song by its own files, wherever it is kept.
    RowRules rules = rowRules();
    // Just this field changes; the other rules stay as the base constructor left them. With it
    // false, normalRow sends device-library songs through showFlags like other songs.
    rules.libraryHidesFlags = false;
    setRowRules(rules);
}

bool HDSearchSimpleTableView::hasSingerRow() const { return isSinger() && !isEditing(); }

int HDSearchSimpleTableView::numberOfRows(ui::TableView*, int)
{
    const int n = recordCount();
    if (isEditing())
        return n;
    if (n == 0)
        return 0;
    // With 20 records, a singer and more to load this gives 22: row 0 is the singer, rows 1 to 20
    // are songs and row 21 loads more. Without records there is no singer row either.
    return n + (isSinger() ? 1 : 0) + (isListFinished() ? 0 : 1);
}

qreal HDSearchSimpleTableView::heightForRow(ui::TableView*, const ui::IndexPath& path)
{
    return hasSingerRow() && path.row == 0 ? 103 : 50;
}

ui::TableViewCell* HDSearchSimpleTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    const int r = path.row;
    const int n = recordCount();
    if (isEditing())
        return editRow(table, r, recordAt(r), r + 1);
    if (isSinger()) {
        if (r == 0)
            return singerRow(table);
        // Row 1 shows record 0 as number 1, so under a singer row the number is r itself, where
        // the plain list needs r + 1.
        if (r - 1 < n)
            return normalRow(table, r, recordAt(r - 1), r, kSongUnderSingerCellId);
        return loadMoreRow(table, r, n > 0 && r == n + 1);
    }
    if (r < n)
        return normalRow(table, r, recordAt(r), r + 1);
    return loadMoreRow(table, r, n > 0 && r == n);
}

ui::TableViewCell* HDSearchSimpleTableView::singerRow(ui::TableView* table)
{
    auto* cell = qobject_cast<SearchResultSingerCell*>(table->dequeueReusableCell(kSingerCellId));
    if (!cell) {
        cell = new SearchResultSingerCell(ui::TableViewCell::Style::Default, kSingerCellId);
        cell->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("#f8f4e7")));
        if (!g_singerSearchIndexName.isNull()) {
            cell->titleLabel()->setText(g_singerSearchIndexName);
            cell->countLabel()->setText(QStringLiteral("单曲：(%1)     专辑：(%2)").arg(songcount()).arg(albumcount()));
            const QByteArray bytes =
                SingerMessageViewHeadImageData::getHeadImageDataInstance()->getSingerHeadImageData();
            ui::ImageView* singer = cell->singerView();
            // Stays in place when there are no bytes or they do not decode.
            singer->setImage(SongRowArtwork::named(QStringLiteral("search_singer_default.png")));
            // Decoded off the main thread.
            if (!bytes.isEmpty())
                PictureDecodeQueue::decode(bytes, singer->size().toSize(), singer, [singer](const QImage& picture) {
                    if (!picture.isNull())
                        singer->setImage(picture);
                });
        }
    }
    setRowHidden(cell, false);
    cell->moreView()->setCenter(QPointF(table->width() - 75, 51));
    return cell;
}

void HDSearchSimpleTableView::didSelectRow(ui::TableView* table, const ui::IndexPath& path)
{
    if (isEditing()) {
        toggleInEdit(table, path, path.row);
        return;
    }
    table->deselectRow(path, true);
    const int n = recordCount();
    if (!isCanDidSelest() || n < 1)
        return;
    const int r = path.row;
    int k = r;
    // Rows 0 and 1 both lead to record 0. With 20 records the load-more row 21 becomes k = 20,
    // which recordAt answers with null, so tapping it reaches no delegate.
    if (isSinger())
        k = r == 0 ? 0 : r - 1;
    const CellInfoPtr record = recordAt(k);
    if (!record)
        return;
    // The delegate gets the table row, not the record index: with a singer, record 4 arrives as
    // row 5.
    if (HDSimpleTableViewDelegate* d = controlDelegate())
        d->didClickRow(r, record);
}

void HDSearchSimpleTableView::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    pageOnScroll(scrollView, recordCount() + (isSinger() ? 1 : 0));
}

void HDSearchSimpleTableView::refreshSingerHeadImageView(const QVariantList& entries)
{
    if (!isSinger() || entries.size() < 2)
        return;
    ui::TableViewCell* cell = m_tableView()->cellForRow(ui::IndexPath{0, 0});
    if (!cell)
        return;
    for (ui::View* view : cell->contentView()->subviews()) {
        auto* image =
            view->tag() == SearchResultSingerCell::kSingerViewTag ? qobject_cast<ui::ImageView*>(view) : nullptr;
        if (!image)
            continue;
        // The decode may finish after this table is gone; the reload then has to be skipped.
        const QPointer<HDSearchSimpleTableView> self(this);
        PictureDecodeQueue::decode(entries[1].toByteArray(), image->size().toSize(), image,
                                   [self, image, singer = entries[0].toString()](const QImage& picture) {
                                       if (picture.isNull())
                                           qCWarning(lcCommonView)
                                               << "singer picture of" << singer << "does not decode";
                                       image->setImage(picture);
                                       if (self)
                                           self->mxreload();
                                   });
        return;
    }
}
