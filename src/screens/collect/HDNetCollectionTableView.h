#pragma once

#include "screens/collect/NetCollectionItemInfo.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QList>

namespace ui {
class Button;
class TableView;
} // namespace ui
class CollectionTableViewDelegate;

// The cloud lists as a grid of square tiles in rows of 180 pt: three a row in portrait, four in
// landscape. Each tile shows its list's cover (or a placeholder), name and song count; in edit
// mode every tile but the first has a delete button and a tap asks for a rename. Tiles are built
// anew on every reload. Taps go to the delegate by tile index.
class HDNetCollectionTableView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 180;

    explicit HDNetCollectionTableView(const QRectF& frame);
    ~HDNetCollectionTableView() override;

    void setRowItemNumber(int number) { m_rowItems = number; }
    int rowItemNumber() const { return m_rowItems; }
    void setEditStation(bool editing);
    bool isEditIng() const { return m_isEditing; }
    void setMXFrame(const QRectF& frame);
    void removeAllCellInfo() { m_cellItems.clear(); }
    void beginAddCellInfo() { m_isAdding = true; }
    void addCellInfos(const QList<NetCollectionItemInfo>& infos) { m_cellItems.append(infos); }
    void endAddCellInfo();
    QList<NetCollectionItemInfo> cellInfos() const { return m_cellItems; }
    void refreshNow();
    void cancelFindReLoad() { refreshNow(); }
    void mxreload() { refreshNow(); }
    // Makes the grid the table's delegate and data source again.
    void SimpleDelegate();
    void setMXcontentSize(const QSizeF& size);
    void setControlDelegate(CollectionTableViewDelegate* delegate) { m_delegate.set(delegate); }
    ui::TableView* tableView() const { return m_table; }

    void clickBtn(int index);
    void clickDelectBtn(int index);

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return kRowHeight; }
    // Covers that arrived while the grid scrolled show once it stops.
    void scrollViewDidEndDragging(ui::ScrollView*, bool willDecelerate) override
    {
        if (!willDecelerate)
            refreshNow();
    }
    void scrollViewDidEndDecelerating(ui::ScrollView*) override { refreshNow(); }

private:
    void setCellConten(ui::View* content, const QRectF& frame, int index);

    ui::TableView* m_table = nullptr;
    QList<NetCollectionItemInfo> m_cellItems;
    ui::WeakDelegate<CollectionTableViewDelegate> m_delegate;
    int m_rowItems = 3;
    bool m_isEditing = false;
    bool m_isAdding = false;
    int m_delectIndexNumber = 0;
};
