#pragma once

#include "account/LoginFlags.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/HDdelectAlertViewDelegate.h"
#include "commonview/PageHeadViewDelegate.h"
#include "commonview/CollectionTableViewDelegate.h"
#include "screens/collect/NetCollectionItemInfo.h"
#include "screens/shell/MubixHDViewController.h"

#include <QList>
#include <QPointer>

#include <memory>

class AlertForCreateItem;
class CollectionListHeadView;
class HDdelectAlertView;
class HDNetCollectionTableView;
class PageHeadManagerView;
class PageHeadView;

// The page of the user's cloud lists: the default list and the own lists as a grid of tiles,
// under a header with the title and the used cloud capacity and two bars (edit, new list, sync;
// done). From it the user synchronises, creates, renames, deletes and opens a list; opening
// pushes the list's songs view.
class HDNetCollectionViewController : public MubixHDViewController,
                                      public PageHeadViewDelegate,
                                      public HDdelectAlertViewDelegate,
                                      public CollectionTableViewDelegate {
    Q_OBJECT
public:
    enum ButtonType { Edit = 5, Sync = 6, NewList = 7, Done = 8 };
    explicit HDNetCollectionViewController(const QString& title = QStringLiteral("网络收藏"));
    ~HDNetCollectionViewController() override;

    void topViewWillAppear() override;
    void topViewWillSwitch() override;
    void relayoutPortrait() override;
    void relayoutLanscape() override;

    void setHDCollectiListData();
    void hdRefreshNetCollecionListView();

    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;
    void returnNextViewItemTag(int index) override;
    void returnRenameItemTag(int index) override;
    void returnDelectItemTag(int index) override;
    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

    // Pushes a page on the root screen; the application's page stack by default (tests replace it).
    using Pusher = std::function<void(const std::shared_ptr<MubixHDViewController>& page)>;
    static void setPusher(Pusher pusher);

    HDNetCollectionTableView* grid() const { return m_grid; }
    QList<NetCollectionItemInfo> collectionListArray() const { return m_items; }
    CollectionListHeadView* headView() const { return m_head; }
    PageHeadManagerView* headBars() const { return m_bars; }
    HDLocalPlayListNoMusicView* noMusicView() const { return m_noMusic; }
    HDdelectAlertView* delectAlertView() const { return m_delectAlert.get(); }
    AlertForCreateItem* nameDialog() const { return m_nameDialog.get(); }
    HDTipsView* loadingTip() const { return m_loadingTip; }
    bool isEnterNextView() const { return m_isEnterNextView; }
    bool isNetCollectionMusicSying() const { return m_isSyncing; }

protected:
    ui::View* loadView() override;
    void viewDidLoad() override;

private:
    void registerNotifications();
    void addHeadView();
    void applyOrientation(bool portrait);
    void showTipsView();
    void removeTips();
    void requestCovers();
    // mode: AlertForCreateItem::Create or Rename; ownIndex: the list's place among the own lists.
    void showNameDialog(int mode, int ownIndex, const QString& title);
    QString capacityText() const;

    HDNetCollectionTableView* m_grid = nullptr;
    CollectionListHeadView* m_head = nullptr;
    PageHeadManagerView* m_bars = nullptr;
    PageHeadView* m_normalBar = nullptr;
    PageHeadView* m_editBar = nullptr;
    QPointer<HDLocalPlayListNoMusicView> m_noMusic;
    QPointer<HDTipsView> m_loadingTip;
    bool m_awaitingLists = false;
    std::unique_ptr<HDdelectAlertView> m_delectAlert;
    std::unique_ptr<AlertForCreateItem> m_nameDialog;
    QList<NetCollectionItemInfo> m_items;
    int m_delectItemTag = 0;
    bool m_isEnterNextView = true;
    bool m_isSyncing = false;
};
