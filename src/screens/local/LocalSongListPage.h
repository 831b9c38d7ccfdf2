#pragma once

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDEditSimpleTableView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/HDSimpleTableViewDelegate.h"
#include "commonview/PageHeadViewDelegate.h"
#include "screens/shell/MubixHDViewController.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <functional>


// The frame of the Mine hub's song list screens: a title head, a switcher of a normal and an
// edit header bar, one song table with a multi-select edit mode, the empty-list placeholder and
// the loading tip, with the header actions every list shares (select all, play later, add to a
// list, cancel, edit, play all). Each screen names its buttons, its rows and its own actions.
// Main thread only.
class LocalSongListPage : public MubixHDViewController, public PageHeadViewDelegate, public HDSimpleTableViewDelegate {
    Q_OBJECT
public:
    // Header button types.
    enum ButtonType {
        SelectAll = 0,
        PlayLater = 1,
        AddToList = 2,
        Delete = 3,
        Cancel = 4,
        Edit = 5,
        Synchronize = 6,
        Finish = 8,
        PlayAll = 9,
        Download = 10,
        CleanList = 13,
        RemoveFromList = 15,
        Separator = 17,
    };
    static constexpr qreal kTableTop = 111;

    explicit LocalSongListPage(const QString& title);
    ~LocalSongListPage() override;

    // (Re)loads the rows from the screen's source.
    virtual void fillContent() = 0;

    HDEditSimpleTableView* table() const { return m_table.data(); }
    PageHeadManagerView* phmv() const { return m_phmv; }
    PageHeadView* pv_normal() const { return m_normal; }
    PageHeadView* pv_edit() const { return m_edit; }
    CollectionListHeadView* collectionheadView() const { return m_head; }
    HDLocalPlayListNoMusicView* noMusicView() const { return m_noMusic; }
    HDTipsView* loadingTip() const { return m_loadingTip; }
    bool isSelectAll() const { return m_isSelectAll; }

    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;
    void didClickRowWhenEdit(int row, const CellInfoPtr& selCellInfo) override;

    void topViewWillSwitch() override;
    void relayoutPortrait() override;
    void relayoutLanscape() override;

    // The songs of the table's rows, in row order.
    QList<SongInfoPtr> tableSongs() const;
    // The song of a row, or null.
    static SongInfoPtr songOf(const CellInfoPtr& cellInfo);

    // The page's width and height for the current orientation: the screen less the column and
    // the play bar.
    static QSizeF pageSize();

protected:
    struct Bars {
        QList<int> normalLeft;
        QList<int> normalRight;
        QList<int> editLeft;
        QList<int> editRight;
    };

    void viewDidLoad() override;
    // Builds the frame: the view's first frame, the table, the title head, then (with the tip
    // when asked) the first fill and the header bars.
    void buildFrame(bool withLoadingTip);
    virtual HDEditSimpleTableView* makeTable(const QRectF& frame);
    virtual Bars bars() const = 0;
    virtual int portraitSpaceStyle() const { return 1; }
    virtual int noMusicStyle() const { return 0; }
    // The kind of list that plays from this screen.
    virtual int playListType() const = 0;
    // The kind of list that "play all" starts; a local list unless the screen says otherwise.
    virtual int playAllListType() const { return 1; }
    // The screen's own header actions; true when it handled the type.
    virtual bool handleHeadButton(PageHeadView* bar, ui::Button* button, int type);

    void addHeadView();
    // Takes the title head and the header bars away, for a screen that builds them again.
    void dropHeader();
    void setHeadViewStation(PageHeadView* bar);
    // Leaves edit mode on the next pass of the main loop.
    void leaveEditModeQueued(PageHeadView* bar);
    // The selected songs in selection order, taken now (leaving edit mode empties the selection).
    QList<SongInfoPtr> selectedSongs() const;
    bool hasSelection() const;
    // Shows the table or, with no rows, the placeholder.
    void showRowsOrPlaceholder(bool hasRows);
    // For a screen whose list is read from the library at its first use, which waits for the
    // database: load runs on a worker, then fillContent() on the main thread. Meanwhile the
    // screen shows no rows and no placeholder, never an empty list it has not read. A fill asked
    // for during the load is the one that follows it.
    void fillOnceLoaded(std::function<void()> load);
    void addNoMusicView();
    void showLoadingTip();
    void removeLoadingTip();
    // Plays the row: from the list, or play/pause when it is the song that plays. With
    // firstPlayRestarts the remembered song of the last run starts the list from the row.
    void playRow(int row, const CellInfoPtr& cellInfo, bool firstPlayRestarts);
    QRectF tableFrame() const;
    // Download button: the selected songs go to the download manager from a worker thread, and
    // edit mode ends; with nothing selected, the tip.
    void downloadSelection(PageHeadView* bar);
    // Runs fn on the main thread when a notice arrives, whatever thread posts it, while the
    // page lives.
    void observe(const QString& name, std::function<void(const QVariantMap&)> fn, bool wait = false);
    // Has a push message that is about to open another page close this screen's overlays
    // (receivePushNotificationNeedSkip); only the screens that ask for it do so.
    void observePushSkip();
    // Removes the add-to-list sheet this screen opened, at once; screens with more overlays close
    // those too.
    virtual void receivePushNotificationNeedSkip();
    // Takes a table made by the screen itself (the play list screen makes one only for songs).
    void setTable(HDEditSimpleTableView* table) { m_table = table; }
    void setTitleHead(CollectionListHeadView* head) { m_head = head; }

private:
    void selectAllTapped(ui::Button* button);
    void relayout(int spaceStyle);
    void playAll();

    QPointer<HDEditSimpleTableView> m_table;
    QPointer<PageHeadManagerView> m_phmv;
    QPointer<PageHeadView> m_normal;
    QPointer<PageHeadView> m_edit;
    QPointer<CollectionListHeadView> m_head;
    QPointer<HDLocalPlayListNoMusicView> m_noMusic;
    QPointer<HDTipsView> m_loadingTip;
    QPointer<ui::View> m_addSheet;
    bool m_isSelectAll = true;
    bool m_loading = false; // fillOnceLoaded's load runs
};
