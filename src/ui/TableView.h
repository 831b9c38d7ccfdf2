#pragma once

#include "ui/IndexPath.h"
#include "ui/ScrollView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <vector>

namespace ui {

class SectionIndexView;
class TableViewCell;

// A scrolling list of rows in sections. Only the rows in sight have cells: a cell that scrolls
// out waits under its reuse identifier until dequeueReusableCell hands it out again. Section
// headers stay at the top while their section scrolls under them; like cells, a header is made
// when its section first comes into sight (and kept until the next reload), so a load of many
// sections costs no more than their heights. An index of section titles can run along the right
// edge. Heights are asked for once per reload.
class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(const QRectF& frame = QRectF());
    ~TableView() override;

    TableViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource* dataSource) { m_dataSource.set(dataSource); }
    TableViewDelegate* delegate() const { return m_tableDelegate.get(); }
    void setDelegate(TableViewDelegate* delegate);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height) { m_rowHeight = height; }
    qreal sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(qreal height) { m_headerHeight = height; }
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    View* tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(View* view);
    View* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(View* view);
    SectionIndexView* sectionIndexView() const { return m_index; }

    void reloadData();
    TableViewCell* dequeueReusableCell(const QString& identifier);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    TableViewCell* cellForRow(const IndexPath& path) const;
    IndexPath indexPathForCell(const TableViewCell* cell) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QRectF rectForRow(const IndexPath& path) const;
    QRectF rectForSection(int section) const;
    QRectF rectForHeader(int section) const;
    // The row under a point in the table's content; invalid (-1, -1) when none.
    IndexPath indexPathForRowAtPoint(const QPointF& point) const;
    void scrollToRow(const IndexPath& path, ScrollPosition position, bool animated);

    void selectRow(const IndexPath& path, bool animated, ScrollPosition position = ScrollPosition::None);
    void deselectRow(const IndexPath& path, bool animated);
    IndexPath indexPathForSelectedRow() const { return m_selected; }

    // How many cells exist, in sight or waiting for reuse.
    int cellCount() const;

    void layoutSubviews() override;

protected:
    void contentOffsetChanged() override;

private:
    friend class TableViewCell;
    struct Section {
        qreal top = 0;
        qreal headerHeight = 0;
        std::vector<qreal> rowTops; // one more than rows: the last is the section's bottom
        QPointer<View> header; // made when the section first comes into sight
        int rows() const { return int(rowTops.size()) - 1; }
        qreal bottom() const { return rowTops.back(); }
    };

    void computeGeometry();
    void dropHeaders();
    void makeHeadersInSight(const QRectF& visible);
    void layoutVisible();
    void enqueue(TableViewCell* cell);
    void placeCell(TableViewCell* cell, const IndexPath& path);
    void placeHeaders();
    void placeIndex();
    void pickIndexTitle(int index);
    bool isValid(const IndexPath& path) const;
    void cellTouchBegan(TableViewCell* cell);
    void cellTouchEnded(TableViewCell* cell, bool inside);

    WeakDelegate<TableViewDataSource> m_dataSource;
    WeakDelegate<TableViewDelegate> m_tableDelegate;
    qreal m_rowHeight = 44;
    qreal m_headerHeight = 22;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(0xE0, 0xE0, 0xE0);
    bool m_allowsSelection = true;
    View* m_tableHeader = nullptr;
    View* m_tableFooter = nullptr;
    SectionIndexView* m_index;

    std::vector<Section> m_sections;
    QMap<IndexPath, TableViewCell*> m_visible;
    QHash<QString, QList<TableViewCell*>> m_reusable;
    IndexPath m_selected{-1, -1};
    bool m_loaded = false;
    bool m_laying = false;
};

} // namespace ui
