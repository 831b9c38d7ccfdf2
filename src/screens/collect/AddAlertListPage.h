#pragma once

#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"

#include <QStringList>

#include <functional>

namespace ui {
class TableView;
}

// One page of the add-to-list dialogs, a table of 47 pt rows:
// - Kinds: "本地列表" and "网络列表" with an arrow; a tap reports the row;
// - Lists: a "新建列表" row, then the list names; a tap marks the row (row 0 enters the naming
//   state, in which taps no longer move the mark) and reports it;
// - KindMarks: the two kinds with a mark, row 0 marked at first.
class AddAlertListPage : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    Q_OBJECT
public:
    enum Mode { Kinds, Lists, KindMarks };
    static constexpr qreal kRowHeight = 47;

    AddAlertListPage(const QRectF& frame, const QStringList& names, Mode mode);

    void setOnRow(std::function<void(int row)> onRow) { m_onRow = std::move(onRow); }
    // Leaves the naming state: row 1 marked when there are names, else nothing.
    void reFreshAddAlertSecondTableViewForCancelTextField();
    // A tap on a row, as the table reports it.
    void tapRow(int row);

    QStringList itemArray() const { return m_items; }
    int selectRow() const { return m_selectRow; }
    bool isSelect() const { return m_isSelect; }
    bool isCreat() const { return m_isCreat; }
    ui::TableView* table() const { return m_table; }
    // The title shown on a row.
    QString rowTitle(int row) const;

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;

private:
    QString markImage(int row) const;

    ui::TableView* m_table = nullptr;
    QStringList m_items;
    Mode m_mode;
    int m_selectRow = -1;
    bool m_isSelect = false;
    bool m_isCreat = false;
    std::function<void(int)> m_onRow;
};
