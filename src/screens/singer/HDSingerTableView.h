#pragma once

#include "commonview/NetErrViewDelegate.h"
#include "commonview/NetErroViewBase.h"
#include "onlinelist/HDSingerListData.h"
#include "screens/home/GridIconCache.h"
#include "screens/shell/MubixHDViewController.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

#include <QHash>
#include <QPointer>

class HDTipsView;
class MXButton;
namespace ui {
class Button;
class TableView;
} // namespace ui

// The singers of one singer class: index sections with a side index; the first ("热门") shows
// up to two rows of head pictures, the others small name tiles. A tap opens the singer's song
// page. The list comes from the shared singer list source; failures show the in-place error
// view with tap-to-retry.
class HDSingerTableView : public MubixHDViewController,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public HDSingerListDelegate,
                          public NetErrViewDelegate,
                          public std::enable_shared_from_this<HDSingerTableView> {
    Q_OBJECT
public:
    // Made by make(): the singer list source holds its delegate by weak pointer.
    static std::shared_ptr<HDSingerTableView> make(const QString& title, int classId);
    ~HDSingerTableView() override;

    void requestDataAgainIfNeed();
    void setMXFrame(const QRectF& frame);
    void setMXcontentSize(const QSizeF& size);
    // Makes the screen the table's delegate and data source again.
    void SimpleDelegate();
    // Singers per page of the singer service.
    int pageSize() const { return 20; }
    void setRowItemNumber(int number) { m_singerlistRowItemNumber = number; }
    int rowItemNumber() const { return m_singerlistRowItemNumber; }
    void refreshNow();
    void clickBtn(const MXButton* sender);

    ui::TableView* tableView() const { return m_tableView; }
    HDTipsView* loadingTip() const { return m_loadingTip; }
    NetErroViewBase* noNetAlert() const { return m_noNetAlert; }
    std::shared_ptr<HDSingerListResponer> singerResponer() const { return m_singerResponer; }

    // --- source ---
    void DataRe(const std::shared_ptr<HDSingerListResponer>& list) override;
    void GetNewSingerListDataErrReWithErrString(const QString& error) override;
    void didViewClick(const ui::Touch& touch) override;

    // --- table ---
    int numberOfSections(ui::TableView* table) override;
    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    QStringList sectionIndexTitles(ui::TableView* table) override;
    qreal heightForRow(ui::TableView* table, const ui::IndexPath& path) override;
    qreal heightForHeader(ui::TableView*, int) override { return 25; }
    ui::View* viewForHeader(ui::TableView* table, int section) override;

protected:
    explicit HDSingerTableView(const QString& title);
    void viewDidLoad() override;

private:
    QList<std::shared_ptr<HDSingerInfo>> sectionAt(int section) const;
    void setCellContent(ui::View* content, const QRectF& frame, int tag, int section);
    void showErrorView(const QString& error);
    void reportList(bool loaded);

    static constexpr int kListEvent = 22;

    ui::TableView* m_tableView = nullptr;
    QHash<int, ui::Button*> m_items;
    GridIconCache m_icons{8};
    int m_singerlistRowItemNumber = 3;
    std::shared_ptr<HDSingerListData> m_listData;
    std::shared_ptr<HDSingerListResponer> m_singerResponer;
    HDTipsView* m_loadingTip = nullptr;
    bool m_isNeedShow = false;
    // In the table's view once shown, and deleted with it by whoever deletes that view: at the quit
    // the root's stacks take their pages' views with them before the pages go.
    QPointer<NetErroViewBase> m_noNetAlert;
};
