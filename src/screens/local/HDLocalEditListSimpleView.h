#pragma once

#include "commonview/HDEditSimpleTableView.h"

// The song list of the add-songs page: the edit-mode rows of the song table, each with the HQ
// badge "hd_flag.png" of the current skin at (260, 19) for songs of 300 kbit/s and more, titles
// in "#333333" and the skin's colour behind a selected row.
class HDLocalEditListSimpleView : public HDEditSimpleTableView {
    Q_OBJECT
public:
    static constexpr quint16 kHqBitrate = 300;

    using HDEditSimpleTableView::HDEditSimpleTableView;

    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
};
