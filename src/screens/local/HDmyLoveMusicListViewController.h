#pragma once

#include "screens/local/LocalSongListPage.h"

// "我喜欢": the user's favourite songs in the list's order. Plays from a row; removes songs
// from the favourites; a finished download points a streamed favourite at its file.
class HDmyLoveMusicListViewController : public LocalSongListPage {
    Q_OBJECT
public:
    explicit HDmyLoveMusicListViewController(const QString& title = QStringLiteral("我喜欢"));

    void fillContent() override;
    void didClickRow(int row, const CellInfoPtr& selCellInfo) override;
    // Streamed favourites of the same file name, hash and extension play from the downloaded
    // song's file afterwards.
    static void refreshSongURL(const SongInfoPtr& downloaded);
    // Refills the table.
    void hdRefreshLocalPlayListView() { fillContent(); }
    // Heard on "music_read_finished_app_run", which nothing posts yet: refills on the main thread,
    // the poster waiting.
    void musicRecordReadFinished();

protected:
    void viewDidLoad() override;
    Bars bars() const override;
    int noMusicStyle() const override { return 2; }
    int playListType() const override;
    bool handleHeadButton(PageHeadView* bar, ui::Button* button, int type) override;
};
