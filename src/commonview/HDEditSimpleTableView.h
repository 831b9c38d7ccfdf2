#pragma once

#include "commonview/HDSimpleTableView.h"

#include <QMap>

// The song table with a multi-select edit mode. Outside edit mode it is the plain song table; in
// edit mode every row shows a check image instead of the buttons, and a tap adds its record to
// the selection or takes it out and tells the delegate. The selection holds the table's own
// records (by identity), in the order they were selected, and outlives edit mode. The paging,
// local music and search tables build on this class and change only their own rows.
class HDEditSimpleTableView : public HDSimpleTableView {
    Q_OBJECT
public:
    explicit HDEditSimpleTableView(const QRectF& frame);

    void beginEdit();
    void endEdit();
    bool isEditing() const { return m_isEditing; }
    QList<CellInfoPtr> selectCellInfos() const { return m_selCellInfos; }
    // YES: every record in row order; NO: none. Sequence numbers are left alone.
    void selectAll(bool all);
    bool isSelected(const CellInfoPtr& cellInfo) const;
    // Selects the rows whose songs have the URLs of the given records' songs, in their order.
    void setSelectCellInfos(const QList<CellInfoPtr>& cellInfos);
    // Empties the selection, then the rows; no reload.
    void removeAllCellInfo() override;

    // Kept for the owners; nothing fills the store, so the matching answers nothing.
    QMap<QString, QString>* keydict() const { return m_keydict; }
    void setKeydict(QMap<QString, QString>* keydict) { m_keydict = keydict; }
    QStringList rangesForKey(const QString& text, const QString& key);
    static bool isRangString(const QString& a, const QString& b);
    QStringList keys() const { return m_keys; }
    void setKeys(const QStringList& keys) { m_keys = keys; }
    void setSkin() {}

    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;
    // Posts "showviews" whenever the user starts dragging the list.
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;

protected:
    // An edit-mode row at table row r for the record (none: an empty row), numbered sequence.
    HDSimpleTableViewCell* editRow(ui::TableView* table, int row, const CellInfoPtr& record, int sequence);
    // The tap in edit mode on the record at index, told to the delegate as table row.
    void toggleInEdit(ui::TableView* table, const ui::IndexPath& path, int index);

    static const QString kEditCellId;

private:
    QList<CellInfoPtr> m_selCellInfos;
    bool m_isEditing = false;
    QMap<QString, QString>* m_keydict = nullptr;
    QStringList m_keys;
};
