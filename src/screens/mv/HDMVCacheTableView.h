#pragma once

#include "commonview/CollectionTableViewDelegate.h"
#include "commonview/HDdelectAlertViewDelegate.h"
#include "library/MVList.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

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
    QList<MVList> cellInfos() const { return m_cellItems; }
    // Told of a play tap (the video's index) and, by doHideViews, of the video to delete.
    void setControlDelegate(CollectionTableViewDelegate* delegate) { m_controlDelegate.set(delegate); }
    // The view takes the frame, the inner table the same x, width and height at y 0; reloads.
    void setMXFrame(const QRectF& frame);
    void setMXcontentSize(const QSizeF& size);
    // Makes the view the inner table's delegate and data source again.
    void SimpleDelegate();
    // Forgets the selection marks (nothing reads them).
    void removeCellItemIndex();
    int cancelSelected() const { return m_cancelSelected; }
    int selectedCellIndexPathRow() const { return m_selectedCellIndexPathRow; }
    // Tells the delegate the index of the video last asked to be deleted.
    void doHideViews();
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
    int m_cancelSelected = 0;
    int m_selectedCellIndexPathRow = 0;
    ui::WeakDelegate<CollectionTableViewDelegate> m_controlDelegate;
};
