#pragma once

#include "commonview/CellInfo.h"
#include "commonview/CollectionListHeadView.h"
#include "commonview/HDdelectAlertView.h"
#include "commonview/HDdelectAlertViewDelegate.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "commonview/PageHeadViewDelegate.h"
#include "download/DownTask.h"
#include "platform/NotificationCenter.h"
#include "screens/download/HDDownMgrDelegate.h"
#include "screens/download/HDDownMgrTableView.h"
#include "screens/shell/MubixHDViewController.h"

#include <QPointer>

#include <memory>

// The download manager page: the unfinished tasks with live state and progress and, below the
// divider, the finished downloads. From it the user starts and pauses single tasks or all,
// deletes unfinished tasks and downloaded songs, plays finished songs and queues them to play
// later. The rows follow "DOWNLOAD_INFO". Main thread only.
class HDDownMgrViewController : public MubixHDViewController,
                                public PageHeadViewDelegate,
                                public HDDownMgrDelegate,
                                public HDdelectAlertViewDelegate {
    Q_OBJECT
public:
    // The bar buttons the page uses.
    enum ButtonType { SelectAll = 0, PlayLater = 1, AddToList = 2, Delete = 3, Cancel = 4, Edit = 5,
                      StartAll = 11, PauseAll = 12, Separator = 17 };
    static constexpr int kSwitcherY = 60;
    static constexpr int kTableY = 111;

    explicit HDDownMgrViewController(const QString& title);
    ~HDDownMgrViewController() override;

    void loadData();
    // A song of the device's music library ("ipod-library:" address); a cloud list entry is not.
    static bool isIpodMusicInfo(const CellInfo::Object& object);
    void topViewWillSwitch() override;
    void relayoutPortrait() override;
    void relayoutLanscape() override;

    HDDownMgrTableView* tableView() const { return m_table; }
    PageHeadManagerView* phmV() const { return m_phmV; }
    PageHeadView* normalBar() const { return m_normal; }
    PageHeadView* editBar() const { return m_edit; }
    HDdelectAlertView* deleteConfirmation() const { return m_confirm.get(); }
    CollectionListHeadView* collectionheadView() const { return m_head; }

    // PageHeadViewDelegate
    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;
    // HDDownMgrDelegate
    void deleteDownLoadSong(const DownTaskPtr& task) override;
    void deleteDownLoadSongs(const QList<DownTaskPtr>& tasks) override;
    void selectTask(const DownTaskPtr& task) override;
    void didSelectOrUnselect(bool marked, int index) override;
    // HDdelectAlertViewDelegate
    void doDelectAlertViewOkBtn(ui::Button* sender) override;
    void doDelectAlertViewCancelBtn(ui::Button* sender) override;

protected:
    void viewDidLoad() override;

private:
    void addHeadView();
    void setHeadViewPoints();
    void resetHeadViewStation();
    void downNotification(const QVariantMap& info);
    void receivePushNotificationNeedSkip();
    void deleteConfirm();
    void showEmptyTip();
    // The songs of the marked tasks, in the table's order.
    QList<SongInfoPtr> selectedSongs() const;
    QRectF pageFrame() const;

    QString m_title;
    QPointer<HDDownMgrTableView> m_table;
    QPointer<CollectionListHeadView> m_head;
    QPointer<PageHeadManagerView> m_phmV;
    QPointer<PageHeadView> m_normal;
    QPointer<PageHeadView> m_edit;
    std::unique_ptr<HDdelectAlertView> m_confirm;
    QPointer<ui::View> m_addSheet;
    QList<DownTaskPtr> m_delSongs;
    QList<DownTaskPtr> m_delSongsForDownloading;
};
