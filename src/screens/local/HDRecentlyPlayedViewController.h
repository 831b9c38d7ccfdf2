#pragma once

#include "screens/local/LocalSongListPage.h"

// "最近播放": the recently played songs, newest first. Plays from a row, and removes songs from
// the list or clears it, without asking.
class HDRecentlyPlayedViewController : public LocalSongListPage {
    Q_OBJECT
public:
    explicit HDRecentlyPlayedViewController(const QString& title = QStringLiteral("最近播放"));

    void fillContent() override;
    // Refills the table.
    void hdRefreshLocalPlayListView() { fillContent(); }
    void didClickRow(int row, const CellInfoPtr& selCellInfo) override;

protected:
    void viewDidLoad() override;
    Bars bars() const override;
    int noMusicStyle() const override { return 3; }
    int playListType() const override;
    bool handleHeadButton(PageHeadView* bar, ui::Button* button, int type) override;

private:
    void removeSongs(const QList<SongInfoPtr>& songs);
};
