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

int HDLocalMusicListSimpTableView::sectionForSectionIndexTitle(ui::TableView* table, const QString& title, int)
{
    const int rows = recordCount();
    if (m_sortIndexDict.isEmpty() || rows <= kIndexThreshold)
        return -1;
    const int row = m_sortIndexDict.value(title).toInt();
    if (row >= 0 && row < rows)
        table->scrollToRow(ui::IndexPath{0, row}, ui::TableView::ScrollPosition::Top, false);
    return -1;
}
