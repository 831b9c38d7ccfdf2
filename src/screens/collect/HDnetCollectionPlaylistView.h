#pragma once

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDEditSimpleTableView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/HDLocalPlayListNoMusicViewDelegate.h"
#include "commonview/HDSimpleTableViewDelegate.h"
#include "commonview/PageHeadViewDelegate.h"
#include "screens/shell/MubixHDViewController.h"

#include <QPointer>

#include <memory>

class HDAddMusicAlertViewController;
class PageHeadView;

// The songs of one cloud list (the controller's current list) in the song table, under a title
// header and two bars: edit and play all; select all, cancel, add to a list, remove from the
// list, download and play later. It follows the controller's notices; an empty list shows the
// empty-list view.
class HDnetCollectionPlaylistView : public MubixHDViewController,
                                    public HDLocalPlayListNoMusicViewDelegate,
                                    public HDSimpleTableViewDelegate,
                                    public PageHeadViewDelegate {
    Q_OBJECT
public:
    enum ButtonType {
        SelectAll = 0,
        PlayLater = 1,
        AddToList = 2,
        Cancel = 4,
        Edit = 5,
        PlayAll = 9,
        Download = 10,
        Remove = 15
    };

    explicit HDnetCollectionPlaylistView(const QString& listTitle);
    ~HDnetCollectionPlaylistView() override;

    void topViewWillAppear() override;
    void relayoutPortrait() override;
    void relayoutLanscape() override;

    void initView();
    void fillContent();
    void removeMoreNetListItem();
    void refreshMuscicListViewOnMain();
    // When the song is the one that plays (the same record, or the same hash): the engine stops,
    // random play forgets it, and "nextmusic" asks for the next song.
    void removeItemFromList(const SongInfoPtr& song);
    // The rows' songs leave the local play list of the page's title; the table is filled again.
    void reMoveMusic(const QList<CellInfoPtr>& rows);

    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;
    void didClickRow(int row, const CellInfoPtr& selCellInfo) override;
    void didClickRowWhenEdit(int row, const CellInfoPtr& selCellInfo) override;
    // The empty-list view of a cloud list has no add button.
    void doAddMusics() override {}

    QString listTitle() const { return m_listTitle; }
    HDEditSimpleTableView* tableView() const { return m_table; }
    HDLocalPlayListNoMusicView* noMusicView() const { return m_noMusic; }
    PageHeadManagerView* headBars() const { return m_bars; }
    PageHeadView* normalBar() const { return m_normalBar; }
    PageHeadView* editBar() const { return m_editBar; }
    HDAddMusicAlertViewController* addDialog() const { return m_addDialog.get(); }
    bool isSelectAll() const { return m_isSelectAll; }
    bool isRemovePicMusic() const { return m_isRemovePicMusic; }

protected:
    ui::View* loadView() override;
    void viewDidLoad() override;

private:
    void registerNotifications();
    void relayout(bool portrait);
    void addToolsHeadView();
    void addNoMusicView();
    void setHeadViewStation();
    void leaveEditLater();
    void playFrom(int index);
    void showAddDialog(const QList<CellInfoPtr>& rows);

    QString m_listTitle;
    QPointer<HDEditSimpleTableView> m_table;
    QPointer<HDLocalPlayListNoMusicView> m_noMusic;
    QPointer<PageHeadManagerView> m_bars;
    QPointer<CollectionListHeadView> m_head;
    PageHeadView* m_normalBar = nullptr;
    PageHeadView* m_editBar = nullptr;
    QPointer<HDTipsView> m_loadingTip;
    std::unique_ptr<HDAddMusicAlertViewController> m_addDialog;
    bool m_isSelectAll = true;
    bool m_isRemovePicMusic = false;
};
