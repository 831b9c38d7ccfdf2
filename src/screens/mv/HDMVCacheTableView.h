#pragma once

#include "commonview/HDdelectAlertViewDelegate.h"
#include "library/MVList.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"

#include <memory>

class HDdelectAlertView;
namespace ui {
class TableView;
}

// The music videos kept on the device, newest first, as a grid with their cached thumbnails; a
// tap plays one, and in edit mode a video (or all of them) is deleted after a confirmation: the
// store rows, the file in the MV folder and one "mv_cache_change" per video. A hint replaces the
// list when the store is empty. Main thread only.
class HDMVCacheTableView : public ui::View,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public HDdelectAlertViewDelegate {
    Q_OBJECT
public:
    explicit HDMVCacheTableView(const QRectF& frame);
    ~HDMVCacheTableView() override;

    void setRowItemNumber(int n) { m_rowItemNumber = n; }
    void addCellInfos();
    void refreshNow();
    void setEditStation(bool editing);
    bool isEditing() const { return m_isEditIng; }
    void showNoMVView();
    void hideNoMVView();
    void deleteAllMV();
    void deleteOneMV(int index);
    void clickBtn(int index);
    const QList<MVList>& cellItems() const { return m_cellItems; }
    ui::TableView* tableView() const { return m_tableView; }
    ui::View* noMVView() const { return m_nomvView; }
    HDdelectAlertView* deleteAlertView() const { return m_deleteAlertView.get(); }

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForRow(ui::TableView*, const ui::IndexPath&) override { return 182; }
    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

private:
    void askDelete(const QString& message, int oneOrAll);
    void closeDialog();
    static void deleteMV(const MVList& video);

    ui::TableView* m_tableView = nullptr;
    ui::View* m_nomvView = nullptr;
    QList<MVList> m_cellItems;
    std::unique_ptr<HDdelectAlertView> m_deleteAlertView;
    bool m_isEditIng = false;
    int m_rowItemNumber = 3;
    int m_delectIndexNumber = -1;
    int m_deleteOneOrAll = 0;
};
