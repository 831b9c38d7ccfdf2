#pragma once

#include "ui/TableViewCell.h"

// One row of a music-video grid: clear, no selection highlight, a separator line along its
// bottom; the tiles are plain subviews of its content view, rebuilt each time it is shown.
class MVListTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    // y of the separator: 179 in the online grids, 180 in the kept list.
    MVListTableViewCell(const QString& reuseIdentifier, qreal separatorY = 179);

    // Drops the tiles of a reused row.
    void clearTiles();
};
