#pragma once

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "screens/local/HDCollectionSimpleTableView.h"
#include "commonview/HDdelectAlertViewDelegate.h"
#include "commonview/PageHeadViewDelegate.h"
#include "commonview/CollectionTableViewDelegate.h"
#include "screens/local/LocalItemInfo.h"
#include "screens/shell/MubixHDViewController.h"

#include <QList>
#include <QPointer>

#include <atomic>
#include <memory>

class AlertForCreateItem;
class HDdelectAlertView;

// "本地收藏": the user's local play lists as a grid of tiles with cover, name and song count.
// The header creates a list or enters edit mode, in which a tile's badge deletes its list
// (after a confirmation) and a tap renames it; outside edit mode a tap opens the list.
class HDMyLocalCollectionViewController : public MubixHDViewController,
                                          public PageHeadViewDelegate,
                                          public CollectionTableViewDelegate,
                                          public HDdelectAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kFirstLoadDelayMs = 50;

    explicit HDMyLocalCollectionViewController(const QString& title = QStringLiteral("本地收藏"));
    ~HDMyLocalCollectionViewController() override;

    // Set while a list's cover was asked for already; the grid then asks for none.
    static std::atomic<bool> localCollectionListMusicIsPlayed;

    void setHDCollectiListData();
    const QList<LocalItemInfo>& collectionListArray() const { return m_lists; }

    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;
    void returnDelectItemTag(int index) override;
    void returnNextViewItemTag(int index) override;
    void returnRenameItemTag(int index) override;
    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

    void topViewWillAppear() override;
    void topViewWillSwitch() override;
    void relayoutPortrait() override;
    void relayoutLanscape() override;

    HDCollectionSimpleTableView* grid() const { return m_grid; }
    PageHeadManagerView* phmv() const { return m_phmv; }
    HDLocalPlayListNoMusicView* noMusicView() const { return m_noMusic; }
    AlertForCreateItem* alertForCreateItem() const { return m_nameDialog.get(); }
    HDdelectAlertView* delectAlertView() const { return m_deleteAlert.get(); }

protected:
    void viewDidLoad() override;

private:
    void buildHeadBars();
    void openNameDialog(const QString& title, int mode);
    void requestCovers();
    void relayout(bool portrait);
    void hideOverlays();

    QPointer<HDCollectionSimpleTableView> m_grid;
    QPointer<PageHeadManagerView> m_phmv;
    QPointer<PageHeadView> m_normal;
    QPointer<PageHeadView> m_edit;
    QPointer<CollectionListHeadView> m_head;
    QPointer<HDLocalPlayListNoMusicView> m_noMusic;
    QPointer<HDTipsView> m_loadingTip;
    std::unique_ptr<AlertForCreateItem> m_nameDialog;
    std::unique_ptr<HDdelectAlertView> m_deleteAlert;
    QList<LocalItemInfo> m_lists;
    int m_delectItemTag = -1;
    bool m_isEnterNextView = true;
    quint64 m_firstLoad = 0;
};
