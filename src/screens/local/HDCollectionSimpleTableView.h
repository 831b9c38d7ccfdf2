#pragma once

#include "commonview/CollectionGridTile.h"
#include "screens/local/LocalItemInfo.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"

#include <QImage>
#include <QList>
#include <QPointer>

class CollectionTableViewDelegate;
namespace ui {
class TableView;
}

// The grid of local play lists: a table whose 180 pt rows hold several tiles (3 in portrait,
// 4 in landscape). In edit mode every tile carries a delete badge.
class HDCollectionSimpleTableView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 180;

    explicit HDCollectionSimpleTableView(const QRectF& frame);

    void setMXFrame(const QRectF& frame);
    void setRowItemNumber(int number) { m_rowItemNumber = qMax(1, number); }
    int rowItemNumber() const { return m_rowItemNumber; }
    void setEditStation(bool editing);
    bool isEditIng() const { return m_editing; }
    void setControlDelegate(CollectionTableViewDelegate* delegate) { m_delegate = delegate; }

    void removeAllCellInfo() { m_items.clear(); }
    void beginAddCellInfo() { m_adding = true; }
    void addCellInfos(const QList<LocalItemInfo>& items) { m_items << items; }
    void endAddCellInfo();
    const QList<LocalItemInfo>& cellInfos() const { return m_items; }
    void refreshNow() { mxreload(); }
    void mxreload();
    void setMXcontentSize(const QSizeF& size);
    // Makes the grid the table's delegate and data source again.
    void SimpleDelegate();
    // A frame kept for the grid; nothing sets it, so it is empty.
    QRectF viewFrame() const { return m_frame; }
    // Forgets the selection marks (nothing reads them).
    void removeCellItemIndex();
    int cancelSelected() const { return m_cancelSelected; }
    int selectedCellIndexPathRow() const { return m_selectedCellIndexPathRow; }
    // Tells the delegate again of the last delete-badge tap.
    void doHideViews();

    ui::TableView* m_tableView() const { return m_table; }
    // The tile shown for the index, or null when its row is not on screen.
    CollectionGridTile* tileAt(int index) const;

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;
    // Covers that arrived while the grid scrolled show once it stops.
    void scrollViewDidEndDragging(ui::ScrollView*, bool willDecelerate) override
    {
        if (!willDecelerate)
            refreshNow();
    }
    void scrollViewDidEndDecelerating(ui::ScrollView*) override { refreshNow(); }

private:
    void fillTile(CollectionGridTile* tile, int index);
    void clickDelectBtn(int index);
    void clickBtn(int index);

    ui::TableView* m_table = nullptr;
    QList<LocalItemInfo> m_items;
    bool m_adding = false;
    bool m_editing = false;
    int m_rowItemNumber = 4;
    CollectionTableViewDelegate* m_delegate = nullptr;
    int m_delectIndexNumber = 0;
    int m_cancelSelected = 0;
    int m_selectedCellIndexPathRow = 0;
    QRectF m_frame;
    QList<QPointer<CollectionGridTile>> m_tiles;
    QImage m_coverNormal;
    QImage m_coverClick;
    QImage m_deleteNormal;
    QImage m_deleteClick;
};
