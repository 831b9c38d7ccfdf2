#pragma once

#include "ui/IndexPath.h"

#include <QString>
#include <QStringList>

namespace ui {

class TableView;
class TableViewCell;

// Where a table's rows come from. A cell handed back is taken over by the table.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView*) { return 1; }
    virtual int numberOfRows(TableView* table, int section) = 0;
    virtual TableViewCell* cellForRow(TableView* table, const IndexPath& path) = 0;
    virtual QString titleForHeader(TableView*, int /*section*/) { return {}; }
    // The titles of the index along the right edge; none means no index.
    virtual QStringList sectionIndexTitles(TableView*) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView*, const QString& /*title*/, int index) { return index; }
};

} // namespace ui
