/*
 * Drives the kept-video grid and the category grid through one table of callbacks, so both must
 * meet the same checks on frame, content size, delegate and the opening of a tile. A listener that
 * writes down what it hears shows what the grids report and in which order. A second test calls
 * the player's path methods directly on an instance that is not presented, and compares the
 * results with the folders MXCommonTools gives.
 */
#include "MVScreenFixture.h"

#include "catalogue/MVInfo.h"
#include "commonview/CollectionTableViewDelegate.h"
#include "foundation/MXCommonTools.h"
#include "onlinelist/NetListTypeTable.h"
#include "screens/mv/HDMVCacheTableView.h"
#include "screens/mv/HDMVListTableView.h"
#include "screens/mv/HDMovieViewController.h"
#include "ui/TableView.h"

#include <QFileInfo>

namespace {

// Turns each notice into a line of text with its index, so one list comparison checks the kind,
// the index, the order and the absence of further notices.
struct GridOwner : CollectionTableViewDelegate {
    void returnDelectItemTag(int index) override { heard << QStringLiteral("delete %1").arg(index); }
    void returnNextViewItemTag(int index) override { heard << QStringLiteral("open %1").arg(index); }
    void returnRenameItemTag(int index) override { heard << QStringLiteral("rename %1").arg(index); }
    QStringList heard;
};

} // namespace

// The two video grids keep their table: its frame, content size and delegate; the kept list
// tells its owner the video asked to be deleted.
TEST_F(MVScreenTest, TheVideoGridsKeepTheirTable)
{
    QDir().mkpath(MXCommonTools::MVFileDir());
    // One kept video is enough: both grids then hold a single tile and index 0 is valid in each.
    MVList kept;
    kept.filename = QStringLiteral("kept");
    kept.hash = QStringLiteral("cat-kept");
    ASSERT_TRUE(MVPersistence::shareInstance()->addMVItem(kept, QStringLiteral("filekept")));

    auto* cache = new HDMVCacheTableView(QRectF(0, 35, 700, 500));
    window->rootView()->addSubview(cache);
    cache->addCellInfos();
    auto grid = std::make_shared<HDMVListTableView>(QStringLiteral("MV"));
    window->rootView()->addSubview(grid->view());
    const NetListReplyPtr reply =
        NetListTypeTable::tokenData(21, R"({"status":1,"recordcount":1,"data":[{"filename":"MV","hash":"h"}]})");
    ASSERT_TRUE(reply);
    grid->setM_resInfo(reply);

    // Belongs to neither grid. Each table holds it only briefly, until SimpleDelegate puts the
    // grid itself back.
    ui::TableViewDelegate stranger;
    const struct {
        const char* name;
        ui::View* view;
        ui::TableView* table;
        std::function<void(const QRectF&)> frame;
        std::function<void(const QSizeF&)> contentSize;
        std::function<void()> simpleDelegate;
        ui::TableViewDelegate* own;
        // Read when the table is built, after both grids were filled, so a grid left empty fails
        // before its tile is opened.
        int videos;
    } grids[] = {
        {"kept videos", cache, cache->tableView(), [&](const QRectF& f) { cache->setMXFrame(f); },
         [&](const QSizeF& s) { cache->setMXcontentSize(s); }, [&] { cache->SimpleDelegate(); }, cache,
         int(cache->cellInfos().size())},
        {"a category", grid->view(), grid->tableView(), [&](const QRectF& f) { grid->setMXFrame(f); },
         [&](const QSizeF& s) { grid->setMXcontentSize(s); }, [&] { grid->SimpleDelegate(); }, grid.get(),
         int(grid->cellInfos().size())},
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.videos, 1);
        g.frame(QRectF(10, 40, 600, 400));
        EXPECT_EQ(g.view->frame(), QRectF(10, 40, 600, 400));
        // The table lies inside the grid's view yet keeps the x it was given: a frame at (10, 40)
        // puts the table at (10, 0), with y set to zero and the size unchanged.
        EXPECT_EQ(g.table->frame(), QRectF(10, 0, 600, 400));
        g.contentSize(QSizeF(600, 2000));
        EXPECT_EQ(g.table->contentSize(), QSizeF(600, 2000));
        // Without a foreign delegate in place first, the check below would pass even if
        // SimpleDelegate did nothing.
        g.table->setDelegate(&stranger);
        g.simpleDelegate();
        EXPECT_EQ(g.table->delegate(), g.own);
    }

    GridOwner owner;
    cache->setControlDelegate(&owner);
    cache->setEditStation(true);
    cache->deleteOneMV(0);
    // Cancelling keeps the video, which is opened further down. The owner hears of the request all
    // the same, so "delete 0" does not mean that anything was removed.
    cache->doDelectAlertViewCancelBtn(nullptr);
    cache->doHideViews();
    EXPECT_EQ(owner.heard, QStringList{"delete 0"});
    cache->removeCellItemIndex();
    // With no cell chosen the two calls answer differently: cancelSelected gives -2, the selected
    // row -1.
    EXPECT_EQ(cache->cancelSelected(), -2);
    EXPECT_EQ(cache->selectedCellIndexPathRow(), -1);

    // Both grids tell their listener the tile opened, after the player is up.
    cache->setEditStation(false);
    grid->setControlDelegate(&owner);
    const struct {
        const char* name;
        std::function<void()> open;
    } opens[] = {
        {"kept videos", [&] { cache->clickBtn(0); }},
        {"a category", [&] { grid->clickBtn(0); }},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.name);
        // Both grids report to the same owner, so what was heard before must go or the exact
        // comparison would fail.
        owner.heard.clear();
        o.open();
        EXPECT_TRUE(HDMovieViewController::presented());
        EXPECT_EQ(owner.heard, QStringList{"open 0"});
        // Closes the player so that the next round's check can't be met by the player this round
        // opened.
        HDMovieViewController::presented()->returnToMain();
    }
}

// The player's cache and keep paths: the tracker's hash becomes a plain file name, the cache
// folder is made when missing, and the item takes the hash.
TEST_F(MVScreenTest, ThePlayersCacheAndKeepPaths)
{
    // Any name will do, as only the folder around the file is wanted.
    const QString cacheFolder = QFileInfo(MXCommonTools::tempMVPath(QStringLiteral("x"))).absolutePath();
    // Removed first, so that finding the folder afterwards proves getTempSave made it.
    QDir(cacheFolder).removeRecursively();
    HDMovieViewController player(MVList{}, QStringLiteral("华语"));
    MVInfo answer;
    // Dots and slashes drop out and the letters and digits stay, which leaves "AB12cd" as the name
    // for both the cache path and the kept path.
    answer.mvhash = QStringLiteral("../../AB12cd");
    player.getTempSave(answer);
    EXPECT_TRUE(QDir(cacheFolder).exists());
    EXPECT_EQ(player.mvHash(), QStringLiteral("AB12cd"));
    EXPECT_EQ(player.item().mvHash, QStringLiteral("AB12cd"));
    EXPECT_EQ(player.savePath(), cacheFolder + QStringLiteral("/AB12cd.mp4"));
    player.getMp4SavePath();
    EXPECT_EQ(player.getMp4Path(), MXCommonTools::MVFileDir() + QStringLiteral("/AB12cd.mp4"));
}
