#pragma once

#include "commonview/HDSimpleTableViewDelegate.h"
#include "commonview/PageHeadViewDelegate.h"
#include "library/SongInfo.h"
#include "screens/home/HDNetListMainControllerBase.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>

class HDRazOdezoImageViewController;
class HDSmallSimpleTableView;
class HDTipsView;
class PageHeadManagerView;
class PageHeadView;
struct SongResponseInfo;
namespace ui {
class Button;
class View;
} // namespace ui

// The page of one online song list (a song list, a ranking, an album, a singer's songs, a list
// announced by a push message): the header panel with the whole-list button, the normal and
// edit bars, and the paging song table. The singer variant adds the songs / albums tabs. Pages
// arrive through the registry; a failed first page is asked once more from the origin, then the
// in-place error view shows on the table. A tapped row plays the whole list from that row.
class HDRazOdezoListViewController : public HDNetListMainControllerBase,
                                     public HDSimpleTableViewDelegate,
                                     public PageHeadViewDelegate {
    Q_OBJECT
public:
    // Where the add-to-list, whole-list and download actions go; the dialogs and the download
    // manager are installed by their screens. songs: the chosen rows; listTitle: the list's name
    // for the whole-list dialog (empty for chosen rows). The dialog hooks answer the dialog's
    // view, which the page takes off the screen when a push message opens another page.
    using AddToListHook = std::function<ui::View*(const QList<SongInfoPtr>& songs, const QString& listTitle)>;
    using DownloadHook = std::function<void(const QList<SongInfoPtr>& songs)>;
    static void setAddToListHook(AddToListHook hook);
    static void setAddWholeListHook(AddToListHook hook);
    static void setDownloadHook(DownloadHook hook);

    // A list page (initWithTitle:); the list must be the registry's current list.
    explicit HDRazOdezoListViewController(const QString& title);
    // The singer variant.
    HDRazOdezoListViewController(const QString& singerName, int singerId, int musicCount, int albumsCount);
    ~HDRazOdezoListViewController() override;

    // Registers a list of the registry (protocol type, id, content type) and pushes its page on
    // the root screen; the header panel fetches the list's title, text and picture itself. Used
    // by push messages that open a song list.
    static std::shared_ptr<HDRazOdezoListViewController> openOnlineList(int listId, int ctype, int protocolType = 4,
                                                                         const QString& title = QString());
    // Pushes a singer's page for the singer's list, already current in the registry under
    // uniqueCode (the singer table and a singer found by the search), with the singer's picture
    // when the caller holds one. The page fills its header with the singer's own picture and
    // introduction as they arrive.
    static std::shared_ptr<HDRazOdezoListViewController> openSingerList(const QString& singerName, int singerId,
                                                                        int musicCount, int albumsCount,
                                                                        const QString& uniqueCode,
                                                                        const QImage& head = QImage());

    void setTitle(const QString& title, const QString& description, const QString& path);
    void setHeadeViewImage(const QImage& image);
    void setHeadeViewImageWithURL(const QString& url);
    void downloadHeadAlbumInfoWithID(int tID, int type);
    void setUniqueCode(const QString& code);

    void relayoutPortrait() override;
    void relayoutLanscape() override;
    void topViewWillSwitch() override;
    bool isOnlineListPage() const override { return true; }

    // --- registry ---
    void didReceiveData(HDDataItem* item) override;
    void didRequestDataError(const QString& error) override;

    // --- song table ---
    void didClickRow(int row, const CellInfoPtr& selCellInfo) override;
    void didClickRowWhenEdit(int row, const CellInfoPtr& selCellInfo) override;
    // --- header bars ---
    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;

    void clickAddCollectionBtn();
    void buttonClick(int tag);

    HDSmallSimpleTableView* tableView() const { return m_simpleTableView; }
    HDRazOdezoImageViewController* headerPanel() const { return m_razOdezoImageView.get(); }
    ui::Button* collectBtn() const { return m_collectBtn; }
    PageHeadManagerView* barHolder() const { return m_phmv; }
    PageHeadView* normalBar() const { return m_pvNormal; }
    PageHeadView* editBar() const { return m_pvEdit; }
    HDTipsView* loadingTip() const { return m_loadingTip; }
    ui::Button* songBtn() const { return m_songBtn; }
    ui::Button* albumBtn() const { return m_albumBtn; }
    MubixHDViewController* albumViewController() const { return m_albumViewController.get(); }
    bool isSingerView() const { return m_isSingerView; }
    QString contentUniqueCode() const { return m_contentUniqueCode; }

protected:
    void viewDidLoad() override;
    int pageSize() const override { return 30; }
    bool didGotData(const NetListReplyPtr& reply) override;
    void errViewClick() override;

private:
    void initView();
    void setPageHead();
    void relayout(bool portrait);
    void takeReply(const NetListReplyPtr& reply);
    void fillContent();
    void showTipsView();
    void removeTips();
    void doNewSongsRequestFail();
    void refreshEerroViewOnMain();
    void backToNormalBar(PageHeadView* bar);
    void initAlbumView();
    // The singer's introduction and head picture: asked for off the main thread when the singer
    // variant builds its views; shown each time the loader announces one of them.
    void loadSgMessage();
    // "push_view_need_skip": the open add-to-list dialogs leave the screen (the dialogs
    // themselves stay with their owner until the next one of their kind).
    void receivePushNotificationNeedSkip();
    void updateSingerImage();
    void setImageToMain();
    QList<SongInfoPtr> selectedSongs() const;
    QList<SongInfoPtr> allSongs() const;

    HDSmallSimpleTableView* m_simpleTableView = nullptr;
    std::shared_ptr<HDRazOdezoImageViewController> m_razOdezoImageView;
    ui::Button* m_collectBtn = nullptr;
    PageHeadManagerView* m_phmv = nullptr;
    PageHeadView* m_pvNormal = nullptr;
    PageHeadView* m_pvEdit = nullptr;
    std::shared_ptr<SongResponseInfo> m_resInfo;
    NetListReplyPtr m_reply;
    QString m_contentUniqueCode;
    QString m_listTitle;
    HDTipsView* m_loadingTip = nullptr;
    std::shared_ptr<MubixHDViewController> m_albumViewController;
    QString m_singerName;
    int m_singerId = 0;
    int m_singerMusicCount = 0;
    int m_singerAblumsCount = 0;
    ui::View* m_headBgView = nullptr;
    ui::Button* m_songBtn = nullptr;
    ui::Button* m_albumBtn = nullptr;
    bool m_isRequstSource = false;
    int m_selectRow = 0;
    bool m_isSelectAll = true;
    bool m_isSingerView = false;
    bool m_isNeedAlbumView = false;
    bool m_viewBuilt = false;
    QPointer<ui::View> m_addMusicAlert;
    QPointer<ui::View> m_albumAddAlert;
};
