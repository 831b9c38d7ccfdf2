#pragma once

#include "commonview/HDSimpleTableView.h"
#include "download/DownTask.h"
#include "screens/download/HDDownMgrDelegate.h"

class HDDownLoadCell;

// The list of the download screen, in one section: the unfinished tasks with live state and
// progress (rows 0 to D-1), the divider "已下载" when there are finished downloads (row D), and
// the finished songs as plain song rows. A tap starts or pauses an unfinished task or plays a
// finished song; every unfinished row has a delete button, every finished one a play-later
// button; edit mode marks rows of both groups. Main thread only.
class HDDownMgrTableView : public HDSimpleTableView {
    Q_OBJECT
public:
    explicit HDDownMgrTableView(const QRectF& frame);

    HDDownMgrDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(HDDownMgrDelegate* delegate) { m_delegate.set(delegate); }

    void setDownList(const QList<DownTaskPtr>& tasks);
    void setFinishList(const QList<DownTaskPtr>& tasks);
    const QList<DownTaskPtr>& downList() const { return m_downloadList; }
    const QList<DownTaskPtr>& finishList() const { return m_finishList; }
    bool isEditMode() const { return m_isEditMode; }
    void beginEdit();
    void endEdit();
    void selectAll(bool all);
    void selectAllOrUnselect();
    bool isSelectAll() const;
    bool isSelected(const DownTaskPtr& task) const;
    bool isSelectedInDownload(const DownTaskPtr& task) const { return m_selCellInfosDownload.contains(task); }
    bool isSelectedInAlreadyDownload(const DownTaskPtr& task) const { return m_selCellInfos.contains(task); }
    // Marked finished tasks, then marked unfinished ones.
    QList<DownTaskPtr> allSelectItem() const { return m_selCellInfos + m_selCellInfosDownload; }
    const QList<DownTaskPtr>& allSelectItem_DownLoad() const { return m_selCellInfosDownload; }
    const QList<DownTaskPtr>& allSelectItem_AlreadyDownLoad() const { return m_selCellInfos; }
    void refreshStatusForVisibleCells();
    HDDownLoadCell* getDownCellWithDownTask(const DownTaskPtr& task) const;
    HDDownLoadCell* GetVisibleCellForSonginfo(const SongInfoPtr& song) const;
    // The cell of the first unfinished task of that very song record, null when its row is not
    // on screen.
    HDDownLoadCell* getDownCellWithSongInfo(const SongInfoPtr& song) const;
    // Passes the fraction to the cell of the task's row, when that row is on screen.
    void setDownTask(const DownTaskPtr& task, float progress);
    static void switchCellStatus(HDDownLoadCell* cell);
    // Task status to cell state.
    static int cellStateOf(int status);

    // Table data source and delegate.
    int numberOfRows(ui::TableView* table, int section) override;
    qreal heightForRow(ui::TableView* table, const ui::IndexPath& path) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;

    void deleteButtonClick(ui::Button* button);
    void cueButtonDidClicked(ui::Button* button);

private:
    int finishRowBase() const { return int(m_downloadList.size()); }
    ui::TableViewCell* downloadRow(ui::TableView* table, int row);
    ui::TableViewCell* dividerRow(ui::TableView* table);
    ui::TableViewCell* finishedRow(ui::TableView* table, int row);
    void toggle(QList<DownTaskPtr>& selection, const DownTaskPtr& task, int index, ui::TableViewCell* cell);
    void playFinished(int k);

    QList<DownTaskPtr> m_downloadList;
    QList<DownTaskPtr> m_finishList;
    QList<DownTaskPtr> m_selCellInfos;
    QList<DownTaskPtr> m_selCellInfosDownload;
    bool m_isEditMode = false;
    ui::WeakDelegate<HDDownMgrDelegate> m_delegate;
};
