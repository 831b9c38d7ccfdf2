#pragma once

#include "commonview/CollectionListHeadView.h"
#include "commonview/HDLocalPlayListNoMusicView.h"
#include "commonview/HDTipsView.h"
#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadViewDelegate.h"
#include "screens/local/HDLocalEditListSimpleView.h"
#include "screens/shell/MubixHDViewController.h"

#include <QPointer>

#include <atomic>


// The page that adds songs of the local library to one play list: every song file of the
// application, then every song of the music folder, each with a check box; Finish adds the
// ticked songs and closes the page a second later.
class HDlocalEditListViewController : public MubixHDViewController, public PageHeadViewDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kBuildDelayMs = 300;
    static constexpr qint64 kCloseDelayMs = 1000;
    static inline const QString kAddingTip = QStringLiteral("添加中,请稍候...");
    static inline const QString kAddedTip = QStringLiteral("添加成功");
    static inline const QString kNotAddedTip = QStringLiteral("添加失败");

    explicit HDlocalEditListViewController(const QString& listTitle);
    ~HDlocalEditListViewController() override;

    QString localTitle() const { return m_localTitle; }
    HDLocalEditListSimpleView* hdSimpleTableView() const { return m_table; }
    HDLocalPlayListNoMusicView* noMusicView() const { return m_noMusic; }
    CollectionListHeadView* collectionheadView() const { return m_head; }
    PageHeadView* pv_normal() const { return m_bar; }

    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;
    // Sets the select-all button, and what its next press does, from the song list's ticks:
    // selected when every row is ticked. The song list's own taps leave the button as it is.
    void didClickRowWhenEdit(int row, const CellInfoPtr& selCellInfo);
    bool isSelectAll() const { return m_isSelectAll; }
    void relayoutPortrait() override;
    void relayoutLanscape() override;

protected:
    void viewDidLoad() override;

private:
    void initView();
    void addHeadView();
    void fillContend();
    void finish();
    void relayout();

    QString m_localTitle;
    QPointer<HDLocalEditListSimpleView> m_table;
    QPointer<PageHeadManagerView> m_phmv;
    QPointer<PageHeadView> m_bar;
    QPointer<CollectionListHeadView> m_head;
    QPointer<HDLocalPlayListNoMusicView> m_noMusic;
    QPointer<HDTipsView> m_loadingTip;
    bool m_isSelectAll = true;
    std::atomic<bool> m_isClickFinishBtn{false};
    quint64 m_pending = 0;
};
