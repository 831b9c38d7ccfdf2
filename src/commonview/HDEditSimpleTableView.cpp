/*
 * Switches the song table between plain and multi-select rows on one flag: cellForRow() and
 * didSelectRow() test m_isEditing and go either to editRow() and toggleInEdit() or to the base
 * class. The check images come from m_selCellInfos, whose shared pointers are compared by address,
 * so a new record for the same song does not count as selected. Methods that change the flag or
 * the selection finish with mxreload(), except removeAllCellInfo(), which leaves the reload to its
 * caller.
 */
#include "commonview/HDEditSimpleTableView.h"

#include "commonview/HDSimpleTableViewCell.h"
#include "foundation/MXCommonTools.h"
#include "platform/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

const QString HDEditSimpleTableView::kEditCellId = QStringLiteral("EditSimpleTableView");

HDEditSimpleTableView::HDEditSimpleTableView(const QRectF& frame)
    : HDSimpleTableView(frame)
{
    m_selCellInfos.reserve(20);
}

void HDEditSimpleTableView::beginEdit()
{
    // The flag is set before the reload because cellForRow() picks the kind of row by it.
    m_isEditing = true;
    mxreload();
}

void HDEditSimpleTableView::endEdit()
{
    m_isEditing = false;
    mxreload();
}

void HDEditSimpleTableView::selectAll(bool all)
{
    m_selCellInfos.clear();
    if (all)
        m_selCellInfos = cellInfos();
    mxreload();
}

bool HDEditSimpleTableView::isSelected(const CellInfoPtr& cellInfo) const
{
    return cellInfo && m_selCellInfos.contains(cellInfo);
}

void HDEditSimpleTableView::setSelectCellInfos(const QList<CellInfoPtr>& cellInfos)
{
    m_selCellInfos.clear();
    const QList<CellInfoPtr> rows = this->cellInfos();
    // The first row of each address, found in one pass: a pass over the rows for each pick held
    // the window for seconds when thousands of picks met a list of tens of thousands.
    QHash<QString, qsizetype> firstRowOf;
    if (!cellInfos.isEmpty()) {
        firstRowOf.reserve(rows.size());
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const SongInfoPtr song = songOf(rows[k]);
            const QString url = song ? song->songURL() : QString();
            if (song && !firstRowOf.contains(url))
                firstRowOf.insert(url, k);
        }
    }
    for (const CellInfoPtr& wanted : cellInfos) {
        const SongInfoPtr wantedSong = wanted ? songOf(wanted) : nullptr;
        const QString url = wantedSong ? wantedSong->songURL() : QString();
        // A pick without a record, a song or an address is skipped, as is one whose address no row
        // has.
        if (url.isNull())
            continue;
        const auto found = firstRowOf.constFind(url);
        if (found == firstRowOf.cend())
            continue;
        const qsizetype k = *found;
        // Rows with addresses a, b, a give a the index 0, so picking a selects the first row and
        // numbers it 1. The table's own record is stored, not the one passed in, because
        // isSelected() compares pointers.
        rows[k]->setM_cellInfoSequenceNumber(qint32(k + 1));
        m_selCellInfos.append(rows[k]);
    }
    mxreload();
}

void HDEditSimpleTableView::removeAllCellInfo()
{
    // Without this the selection would keep records alive that are no longer rows of the table.
    m_selCellInfos.clear();
    HDSimpleTableView::removeAllCellInfo();
}

// Collects the spellings in which key occurs in text, ignoring case, as keys of the map. For
// "abcAB" and "ab" it finds "ab" at 0, goes on with "CAB" and finds "AB" at 1, which is 3 in text.
// The answer is the map's whole key list, each spelling once and in sorted order; without a map it
// is empty.
QStringList HDEditSimpleTableView::rangesForKey(const QString& text, const QString& key)
{
    if (!m_keydict)
        return {};
    QString upper = text.toUpper();
    const QString upperKey = key.toUpper();
    qsizetype offset = 0;
    do {
        // An empty key counts as not found; indexOf would report it at 0 and put an empty entry in
        // the map.
        const qsizetype p = upperKey.isEmpty() ? -1 : upper.indexOf(upperKey);
        if (p < 0) {
            upper.clear();
        } else {
            const qsizetype m = upperKey.size();
            // upper loses its front on each match, and offset counts what was cut, so offset + p
            // is the place in text.
            upper = upper.mid(p + m);
            m_keydict->insert(text.mid(offset + p, m), key);
            offset += p + m;
        }
    } while (upper.size() > upperKey.size() && !upperKey.isEmpty());
    return m_keydict->keys();
}

bool HDEditSimpleTableView::isRangString(const QString& a, const QString& b)
{
    // An empty a is found in every b that is not null.
    return !b.isNull() && b.toUpper().contains(a.toUpper());
}

ui::TableViewCell* HDEditSimpleTableView::cellForRow(ui::TableView* table, const ui::IndexPath& path)
{
    if (m_isEditing)
        return editRow(table, path.row, recordAt(path.row), path.row + 1);
    return HDSimpleTableView::cellForRow(table, path);
}

void HDEditSimpleTableView::didSelectRow(ui::TableView* table, const ui::IndexPath& path)
{
    if (m_isEditing)
        toggleInEdit(table, path, path.row);
    else
        HDSimpleTableView::didSelectRow(table, path);
}

void HDEditSimpleTableView::toggleInEdit(ui::TableView* table, const ui::IndexPath& path, int index)
{
    // The check image shows the choice, so the table's own row selection is dropped at once, even
    // for a row without a record.
    table->deselectRow(path, true);
    const CellInfoPtr record = recordAt(index);
    if (!record)
        return;
    if (isSelected(record)) {
        m_selCellInfos.removeAll(record);
    } else {
        record->setM_cellInfoSequenceNumber(index + 1);
        m_selCellInfos.append(record);
    }
    // The selection is already changed here, so a delegate that asks for it sees the state after
    // the tap. It is told path.row, while index is what found the record.
    if (HDSimpleTableViewDelegate* d = controlDelegate())
        d->didClickRowWhenEdit(path.row, record);
    mxreload();
}

void HDEditSimpleTableView::scrollViewWillBeginDragging(ui::ScrollView*)
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("showviews"));
}

HDSimpleTableViewCell* HDEditSimpleTableView::editRow(ui::TableView* table, int row, const CellInfoPtr& record,
                                                      int sequence)
{
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // type.
    auto* cell = qobject_cast<HDSimpleTableViewCell*>(table->dequeueReusableCell(kEditCellId));
    if (!cell)
        cell = new HDSimpleTableViewCell(ui::TableViewCell::Style::Default, kEditCellId, HDSimpleTableViewCell::EditRow);
    // A reused cell still carries its last row's texts and flags, so they are cleared before the
    // return for a missing record.
    cell->sequenceLabel()->setText(QString());
    cell->titleLabel()->setText(QString());
    cell->hdFlagImageView()->setHidden(true);
    cell->newFlagImageView()->setHidden(true);
    const RowRules& rules = rowRules();
    // With an inset of 180, a table 700 wide gives a title 520 wide.
    cell->titleLabel()->setFrame(90, 0, width() - rules.editTitleInset, 50);
    setRowHidden(cell, false);
    if (!record)
        return cell;

    const auto temp = std::make_shared<CellInfo>(record->m_object(), record->m_title());
    fillRowBasics(cell, row, temp, sequence);
    // The test needs record itself: temp is a fresh copy and is never in the selection.
    cell->checkView()->setImage(isSelected(record) ? checekImageSelected() : checkImageNormal());
    QColor titleColor = titleColorFor(row, temp, true);
    if (displaytitle() && !temp->m_title().isNull()) {
        cell->titleLabel()->setText(temp->m_title());
        const qreal t = measuredTitleWidth(cell->titleLabel(), temp->m_title());
        const qreal L = cell->titleLabel()->width();
        // The flags follow the text while it fits with the slack, else the label's end. With L 500
        // and a slack of 40, a text of 400 passes 400 and one of 480 passes 500.
        positionFlags(cell, t + rules.editFlagSlack < L ? t : L, 110);
    }
    const SongInfoPtr song = songOf(record);
    if (song && !(song->isIpod() && rules.libraryHidesFlags))
        showFlags(cell, isHq(*song), song->isnew() != 0);
    // Comes after showFlags() so that this rule has the last word on the HQ image.
    if (song && rules.hideSharedHqEdit && isSharedOrLibraryUrl(*song))
        cell->hdFlagImageView()->setHidden(true);
    // The playing song's colour replaces the one titleColorFor() chose.
    if (song && MXCommonTools::isPlayingSong(song))
        titleColor = MXCommonTools::colorWithHexString(QStringLiteral("#0EA9E4"));
    cell->titleLabel()->setTextColor(titleColor);
    return cell;
}
