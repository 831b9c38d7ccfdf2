#pragma once

#include "commonview/HDEditSimpleTableView.h"

#include <QVariant>

// The song list of the add-songs page: the edit-mode rows of the song table, each with the HQ
// badge "hd_flag.png" of the current skin at (260, 19) for songs of 300 kbit/s and more, titles
// in "#333333" and the skin's colour behind a selected row.
class HDLocalEditListSimpleView : public HDEditSimpleTableView {
    Q_OBJECT
public:
    static constexpr quint16 kHqBitrate = 300;

    // A row opened for its menu is this high.
    static constexpr qreal kExpandedRowHeight = 113;

    using HDEditSimpleTableView::HDEditSimpleTableView;

    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView* table, const ui::IndexPath& path) override;

    // The row opened for its menu; -1 for none.
    int selectedCellIndexPathRow() const { return m_selectedCellIndexPathRow; }
    void setSelectedCellIndexPathRow(int row);
    // An item of the open row's menu was chosen: the row closes and the owner hears the item, the
    // row and its record. Nothing happens while no row is open.
    void didMenuItemClick(const QVariant& menuItem);

private:
    int m_selectedCellIndexPathRow = -1;
};
