/*
 * Checks the tile grid of the cloud lists and the store of their covers on their own, with no
 * service, login or window. The grid tests feed entries between beginAddCellInfo and
 * endAddCellInfo, then read back row counts, the table's state and the calls a recording delegate
 * receives. Two of the cover tests work on the store's single shared instance inside a temporary
 * home and reset it as they end, so that records don't pass from one to the other. The last one
 * calls static picture functions and needs neither.
 */
#include "commonview/CollectionGridTile.h"
#include "commonview/CollectionTableViewDelegate.h"
#include "foundation/fileengine.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/collect/HDNetCollectionTableView.h"
#include "settings/ConfigProtocol.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"
#include "ui/Button.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Writes every callback into one list, so a single comparison proves which taps arrived, in what
// order, and that the ignored ones left nothing.
struct Taps : CollectionTableViewDelegate {
    QStringList seen;
    void returnNextViewItemTag(int index) override { seen.append(QStringLiteral("open %1").arg(index)); }
    void returnRenameItemTag(int index) override { seen.append(QStringLiteral("rename %1").arg(index)); }
    void returnDelectItemTag(int index) override { seen.append(QStringLiteral("delete %1").arg(index)); }
};

QList<NetCollectionItemInfo> lists(int count)
{
    QList<NetCollectionItemInfo> infos;
    for (int i = 0; i < count; ++i)
        infos.append({QStringLiteral("L%1").arg(i), i});
    return infos;
}

} // namespace

TEST(CollectGrid, RowsHoldThreeOrFourTilesAndTapsGoByIndex)
{
    struct Case {
        int lists, perRow, rows;
    };
    HDNetCollectionTableView grid(QRectF(0, 0, 769, 543));
    // Seven lists at three a row need a third row for the last tile, eight at four fill two rows
    // with no empty one after them, and no lists give no rows. The grid is reused, so
    // removeAllCellInfo has to drop the previous case's entries: left in, the second case would
    // count 15 tiles.
    for (const Case& c : {Case{7, 3, 3}, Case{8, 4, 2}, Case{0, 3, 0}}) {
        grid.setRowItemNumber(c.perRow);
        grid.removeAllCellInfo();
        grid.beginAddCellInfo();
        grid.addCellInfos(lists(c.lists));
        grid.endAddCellInfo();
        EXPECT_EQ(grid.numberOfRows(nullptr, 0), c.rows) << c.lists << " lists, " << c.perRow << " a row";
    }
    Taps taps;
    grid.setControlDelegate(&taps);
    // The last case left the grid without entries, so these taps also show that the index is
    // passed on without looking up a tile.
    grid.clickBtn(0);
    grid.setEditStation(true);
    grid.clickBtn(0); // the default list cannot be renamed
    grid.clickBtn(2);
    grid.clickDelectBtn(0);
    grid.clickDelectBtn(2);
    EXPECT_EQ(taps.seen, (QStringList{"open 0", "rename 2", "delete 2"}));

    // Portrait tiles put the cover at (24, 22), landscape ones at (38, 24).
    EXPECT_EQ(CollectionGridTile(QRectF(0, 0, 178, 176), {}).coverRect(), QRectF(24, 22, 150, 150));
    EXPECT_EQ(CollectionGridTile(QRectF(0, 0, 183, 178), {}).coverRect(), QRectF(38, 24, 150, 150));
}

TEST(CollectGrid, TheGridKeepsItsTable)
{
    HDNetCollectionTableView grid(QRectF(0, 0, 769, 543));
    grid.beginAddCellInfo();
    grid.addCellInfos(lists(5));
    grid.endAddCellInfo();
    grid.setMXcontentSize(QSizeF(769, 2000));
    EXPECT_EQ(grid.tableView()->contentSize(), QSizeF(769, 2000));
    // Declared after the grid, this delegate is destroyed before it; SimpleDelegate has by then
    // made the grid its table's delegate again.
    ui::TableViewDelegate stranger;
    grid.tableView()->setDelegate(&stranger);
    grid.SimpleDelegate();
    EXPECT_EQ(grid.tableView()->delegate(), &grid);
    grid.removeAllCellInfo();
    grid.cancelFindReLoad();
    EXPECT_EQ(grid.tableView()->numberOfRowsInSection(0), 0) << "reloaded";
}

TEST(CollectCovers, RecordsMoveAndRestoreAndSavedEntriesStay)
{
    TempHome home;
    auto* store = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
    // An entry needs both its picture path and its song text to become a record, so 乙 with one
    // string is dropped.
    store->setNetRequestDict({{"甲", QStringList{"cover.png", "歌手 - 歌"}}, {"乙", QStringList{"only-one"}}});
    EXPECT_TRUE(store->listPicisHave("甲"));
    EXPECT_FALSE(store->listPicisHave("乙"));
    EXPECT_TRUE(store->getColletionImageForCach("cover.png").isNull()); // no such file: placeholder
    // A restore does not fill the saved table; the first save does, and its entries stay.
    EXPECT_EQ(store->getRequestDict().keys(), QStringList{"甲"});
    store->reNameCollectionListItem("甲", "丙");
    ASSERT_TRUE(store->getCollectionItemInfoForListName("丙"));
    EXPECT_EQ(store->getCollectionItemInfoForListName("丙")->collectionListName, "丙");
    EXPECT_FALSE(store->getCollectionItemInfoForListName("甲"));
    EXPECT_EQ(store->getRequestDict().keys(), (QStringList{"丙", "甲"}));
    // This was the last record, and without records getRequestDict comes back empty even though
    // the table it returned before held 丙 and 甲.
    store->delectNetCollectionListItem("丙");
    EXPECT_TRUE(store->getRequestDict().isEmpty()); // nothing left to save from
    HDNeCollectionHeadImageData::resetInstance();
}

TEST(CollectCovers, TheStoresOtherOperations)
{
    TempHome home;
    fileengine::InitPath();
    // Larger than the 200 x 200 expected from the cache below, so the size check proves the
    // picture was scaled.
    QImage cover(300, 300, QImage::Format_RGB32);
    cover.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "PNG");
    fileengine::writeFileToImagePath(png, QStringLiteral("cover.png"));

    auto* store = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
    ConfigProtocol::setLocalCollectionImageDict({});
    store->getLocalCollectionListImagePathDict();
    EXPECT_TRUE(store->returnRequestDict().isEmpty()) << "nothing stored: the records stay";
    ConfigProtocol::setLocalCollectionImageDict(
        {{"甲", QStringList{"cover.png", "歌手 - 歌"}}, {"乙", QStringList{"other.png", "另一首"}}});
    store->getLocalCollectionListImagePathDict();
    EXPECT_TRUE(store->listPicisHave("甲"));
    EXPECT_EQ(store->getPicPathOnPlistForSingerName("甲"), QStringList()) << "not saved yet";
    // Called for its side effect: it copies the records into the saved table, which is where
    // getPicPathOnPlistForSingerName looks.
    store->getRequestDict();
    EXPECT_EQ(store->getPicPathOnPlistForSingerName("甲"), (QStringList{"cover.png", "歌手 - 歌"}));

    store->releaseImageCache();
    EXPECT_TRUE(store->getColletionImageForCach("cover.png").isNull());
    store->addRequestDictWithPathForimageToCach();
    // Decoded off the main thread.
    EXPECT_TRUE(processEventsUntil([&] { return !store->getColletionImageForCach("cover.png").isNull(); }));
    EXPECT_EQ(store->getColletionImageForCach("cover.png").size(), QSize(200, 200));

    // The list name is taken from the third part of the message, split at AUTO_SINGER. The first
    // message has only two parts, the second names a list without a record, and the third hits 乙.
    // That one must stay last, as nothing restores the record afterwards.
    const struct {
        const char* message;
        bool failedOfOther;
    } failures[] = {
        {"AUTO_SINGER乙", false},
        {"xAUTO_SINGERyAUTO_SINGER丙", false},
        {"xAUTO_SINGERyAUTO_SINGER乙", true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        store->netError(QStringLiteral("network"), QString::fromUtf8(f.message));
        const auto other = store->getCollectionItemInfoForListName("乙");
        ASSERT_TRUE(other);
        EXPECT_EQ(other->isRequestSuccess, !f.failedOfOther);
        EXPECT_EQ(other->imageSavepath.isEmpty(), f.failedOfOther);
    }
    EXPECT_TRUE(store->getCollectionItemInfoForListName("甲")->isRequestSuccess);
    HDNeCollectionHeadImageData::resetInstance();
}

TEST(CollectCovers, PicturesFittedCentredAndFilled)
{
    using Store = CollectionCoverStore;
    // The smaller of the two ratios scales both sides: 200/400 turns 400 x 200 into 200 x 100. A
    // picture that already fits is not enlarged, and an empty size stays empty.
    EXPECT_EQ(Store::fitSize({400, 200}, {200, 200}), QSizeF(200, 100));
    EXPECT_EQ(Store::fitSize({100, 300}, {200, 200}), QSizeF(100 * 200.0 / 300, 200));
    EXPECT_EQ(Store::fitSize({50, 50}, {200, 200}), QSizeF(50, 50));
    EXPECT_EQ(Store::fitSize({0, 0}, {200, 200}), QSizeF(0, 0));

    // Red on the left, blue on the right, so a shifted pattern shows.
    QImage halves(100, 50, QImage::Format_RGB32);
    halves.fill(Qt::red);
    QPainter(&halves).fillRect(50, 0, 50, 50, Qt::blue);
    const auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x, y); };
    const QColor clear(0, 0, 0, 0);

    // At its own 100 x 50 the picture covers x 50 to 149 and y 75 to 124, so the probes at y 70
    // and x 45 fall just outside.
    const QImage centred = Store::imageCenterInSize(halves, {200, 200});
    ASSERT_EQ(centred.size(), QSize(200, 200));
    EXPECT_EQ(at(centred, 55, 80), QColor(Qt::red)) << "the image's own size, centred";
    EXPECT_EQ(at(centred, 145, 80), QColor(Qt::blue));
    EXPECT_EQ(at(centred, 55, 70), clear);
    EXPECT_EQ(at(centred, 45, 80), clear);

    // Scaled by 0.6, the picture covers y 15 to 44, which leaves y 10 clear.
    const QImage fitted = Store::imageFitInSize(halves, {60, 60});
    EXPECT_EQ(at(fitted, 5, 25), QColor(Qt::red)) << "60 x 30 in the middle";
    EXPECT_EQ(at(fitted, 5, 10), clear);

    const QImage filled = Store::imageFillSize(halves, {200, 200});
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 199), QPoint(100, 100)})
        EXPECT_EQ(at(filled, p.x(), p.y()).alpha(), 255) << p.x() << "," << p.y();
    // A null picture still yields a transparent canvas to read pixels from.
    EXPECT_EQ(Store::imageFillSize(QImage(), {10, 10}).pixelColor(5, 5), clear);
}
