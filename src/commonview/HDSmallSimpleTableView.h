#pragma once

#include "commonview/HDEditSimpleTableView.h"
#include "onlinelist/HDDataItem.h"

// The songs of one online list, fetched page by page. While the online-list registry has more
// pages for the list, the table ends with a load-more row; pulling the list more than 10 pt past
// its end asks the registry for the next page. The table finds its list through its delegate,
// which is the list's view in the registry, and never changes the list's data item itself.
class HDSmallSimpleTableView : public HDEditSimpleTableView {
    Q_OBJECT
public:
    explicit HDSmallSimpleTableView(const QRectF& frame);

    void setUniqueCode(const QString& code) { m_myUniqueCode = code; }
    QString myUniqueCode() const { return m_myUniqueCode; }
    void setMyUniqueCode(const QString& code) { m_myUniqueCode = code; }

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;

    static constexpr int kLoadMoreTag = 222;

protected:
    // The registry's data item whose view is the delegate; nullptr when there is none.
    HDDataItemPtr dataItem() const;
    bool isListFinished() const;
    // The load-more row at table row r, shown while the list is not finished.
    ui::TableViewCell* loadMoreRow(ui::TableView* table, int row, bool shown);
    // Asks for the next page when the list is pulled far enough past its end; the load-more row
    // is at table row loadMoreRowIndex.
    void pageOnScroll(ui::ScrollView* scrollView, int loadMoreRowIndex);

private:
    QString m_myUniqueCode;
};
