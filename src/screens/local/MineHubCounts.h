#pragma once

#include <QMap>
#include <QString>

// The texts of the Mine hub's cells that are counted from the library, the download manager and
// the stored song lists ("%d首", "%d个列表"). Counting waits for the database: at a first start
// behind the start-up thread's open and schema steps, and for the tables of the favourites and
// the recent songs to be made, each a commit that waits for the disk. So the hub counts on a
// worker. Any thread.
class MineHubCounts {
public:
    MineHubCounts() = delete;

    // A set of cells by their index in the hub's strip (bit 1 << cell).
    using Cells = unsigned;
    static constexpr Cells cell(int index) { return Cells(1) << index; }

    // The text of each cell asked whose count is read here; the cloud lists' cell is not.
    static QMap<int, QString> read(Cells cells);

    static QString songsText(int n);
    static QString listsText(int n);
};
