#include "commonview/HDLocalMusicListSimpTableView.h"

#include "ui/TableView.h"

HDLocalMusicListSimpTableView::HDLocalMusicListSimpTableView(const QRectF& frame)
    : HDEditSimpleTableView(frame)
{
    RowRules rules;
    rules.hideSharedHqEdit = true;
    rules.editTitleInset = 180;
    setRowRules(rules);
}

QStringList HDLocalMusicListSimpTableView::sectionIndexTitles(ui::TableView*)
{
    if (recordCount() <= kIndexThreshold)
        return {};
    return QStringLiteral("A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/Q/R/S/T/U/V/W/X/Y/Z/#").split(u'/');
}

// The list has one section: the scroll to the title's first row is what moves it. The answer is
// the title's place in the index, which the table follows only when it names a section it has.
int HDLocalMusicListSimpTableView::sectionForSectionIndexTitle(ui::TableView* table, const QString& title, int index)
{
    const int rows = recordCount();
    if (m_sortIndexDict.isEmpty() || rows <= kIndexThreshold)
        return index;
    const int row = m_sortIndexDict.value(title).toInt();
    if (row >= 0 && row < rows)
        table->scrollToRow(ui::IndexPath{0, row}, ui::TableView::ScrollPosition::Top, false);
    return index;
}
