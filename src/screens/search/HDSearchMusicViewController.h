#pragma once

#include "catalogue/KeySearchSingerInfo.h"
#include "commonview/HDSimpleTableViewDelegate.h"
#include "commonview/PageHeadViewDelegate.h"
#include "onlinelist/SingerHeadImageDelegate.h"
#include "screens/home/HDNetListMainControllerBase.h"

#include "commonview/HDTipsView.h"

#include <QPointer>

#include <functional>

class HDSearchSimpleTableView;
class PageHeadManagerView;
class PageHeadView;
namespace ui {
class Label;
class View;
}

// The songs of a keyword search: the search song table with the singer header row when the
// keyword names a singer, play on tap (the song now playing pauses and resumes instead), an edit
// mode for play-later, caching and adding to a list, and "music_search_return" after every
// handled page so that the container's counts follow. Main thread only.
class HDSearchMusicViewController : public HDNetListMainControllerBase,
                                    public HDSimpleTableViewDelegate,
                                    public PageHeadViewDelegate,
                                    public SingerHeadImageDelegate {
    Q_OBJECT
public:
    struct SingerPage {
        QString singerName;
        qint32 singerID = 0;
        qint32 songcount = 0;
        qint32 albumcount = 0;
        QString uniqueCode; // the singer's song list, made current in the registry
    };
    using SingerPageOpener = std::function<void(const SingerPage&)>;
    using SongsHandler = std::function<void(const QList<SongInfoPtr>&)>;
    // Shows the add-to-list sheet for the songs and answers its view (null when none shows).
    using SheetOpener = std::function<ui::View*(const QList<SongInfoPtr>&)>;

    // Opens a singer's own page from the header row (nothing by default).
    static void setSingerPageOpener(SingerPageOpener opener);
    // Caching and adding the selected songs to a list (a tip that it is not offered, by default).
    static void setCacheSongsHandler(SongsHandler handler);
    static void setAddToListHandler(SheetOpener handler);

    explicit HDSearchMusicViewController(const QString& title);
    ~HDSearchMusicViewController() override;

    void setUniqueCode(const QString& code);
    // Puts up a new loading bubble, from the main loop's next turn.
    void showTipsView();
    HDTipsView* loadingTip() const { return m_loadingTip; }
    HDSearchSimpleTableView* tableView() const { return m_simpleTableView; }
    ui::Label* notSearchResultLabel() const { return m_notSearchResultLabel; }
    const KeySearchSingerInfo* result() const { return m_resInfo; }
    PageHeadView* normalBar() const { return m_pvNormal; }
    PageHeadView* editBar() const { return m_pvEdit; }

    void didReceiveData(HDDataItem* item) override;
    void didRequestDataError(const QString& error) override;
    void didClickRow(int row, const CellInfoPtr& info) override;
    void didClickRowWhenEdit(int row, const CellInfoPtr& info) override;
    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;
    // The singer picture source's answer handed over directly: [singer name, picture bytes]. The
    // page is not the source's delegate; its notice brings the same answer.
    void respondGetSingerHeadImageSuccess(const QVariant& object) override;

    void relayoutPortrait() override;
    void relayoutLanscape() override;
    void topViewWillSwitch() override;

protected:
    void viewDidLoad() override;
    bool didGotData(const NetListReplyPtr& reply) override;
    void errViewClick() override;

private:
    void handle(const NetListReplyPtr& reply, bool timed);
    void fillContent();
    void loadSingerPicture();
    void updateSingerHeadImage(const QVariantList& entry);
    void leaveEditMode(PageHeadView* bar);
    void setPageHead();
    QList<SongInfoPtr> selectedSongs() const;
    void showTips();
    void removeTips();
    void relayout(int style, qreal width);
    // A push message is about to open another page: the sheet this page opened leaves at once.
    void receivePushNotificationNeedSkip();

    QString m_contentUniqueCode;
    NetListReplyPtr m_reply;
    const KeySearchSingerInfo* m_resInfo = nullptr;
    qint64 m_keySearchStartTime = 0;
    bool m_isSelectAll = true;
    HDSearchSimpleTableView* m_simpleTableView = nullptr;
    PageHeadManagerView* m_phmv = nullptr;
    PageHeadView* m_pvNormal = nullptr;
    PageHeadView* m_pvEdit = nullptr;
    QPointer<HDTipsView> m_loadingTip;
    QPointer<ui::View> m_addSheet;
    ui::Label* m_notSearchResultLabel = nullptr;
};
