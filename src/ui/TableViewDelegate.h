#pragma once

#include "ui/IndexPath.h"
#include "ui/ScrollViewDelegate.h"

namespace ui {

class TableView;
class TableViewCell;
class View;

// What a table asks of and tells its delegate; every method is optional. A negative height
// means "the table's default".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual qreal heightForRow(TableView*, const IndexPath&) { return -1; }
    virtual qreal heightForHeader(TableView*, int /*section*/) { return -1; }
    // A header view handed back is taken over by the table.
    virtual View* viewForHeader(TableView*, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView*, TableViewCell*, const IndexPath&) {}
    virtual void didSelectRow(TableView*, const IndexPath&) {}
    virtual void didDeselectRow(TableView*, const IndexPath&) {}
};

} // namespace ui
