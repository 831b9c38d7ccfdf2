#pragma once

#include "commonview/HDLocalPlayListNoMusicViewDelegate.h"
#include "screens/local/LocalSongListPage.h"

// One local play list's songs, the latest addition first. Rebuilt from the database whenever it
// becomes the top page again. Removes songs from the list; an empty list offers the add-songs
// page.
class HDMyLocalPlayListViewController : public LocalSongListPage, public HDLocalPlayListNoMusicViewDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kBuildDelayMs = 100;
    static inline const QString kRemovingTip = QStringLiteral("移出中，请稍候...");
    static inline const QString kRemovedTip = QStringLiteral("移出歌曲成功");

    explicit HDMyLocalPlayListViewController(const QString& listTitle);
    ~HDMyLocalPlayListViewController() override;

    QString listTitle() const { return m_listTitle; }

    void fillContent() override;
    void didClickRow(int row, const CellInfoPtr& selCellInfo) override;
    void doAddMusics() override;
    void topViewWillAppear() override;
    void topViewWillSwitch() override {}
    void relayoutPortrait() override;
    void relayoutLanscape() override;

protected:
    void viewDidLoad() override;
    Bars bars() const override;
    int portraitSpaceStyle() const override { return 2; }
    int noMusicStyle() const override { return 1; }
    int playListType() const override;
    bool handleHeadButton(PageHeadView* bar, ui::Button* button, int type) override;

private:
    void initView();
    void removeSongs(PageHeadView* bar);
    void relayoutHeads();

    QString m_listTitle;
    quint64 m_pending = 0;
};
