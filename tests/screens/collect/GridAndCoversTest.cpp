#include "commonview/CollectionTableViewDelegate.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/collect/HDNetCollectionTableView.h"
#include "commonview/CollectionGridTile.h"
#include "support/TempHome.h"
#include "ui/Button.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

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

TEST(CollectCovers, RecordsMoveAndRestoreAndSavedEntriesStay)
{
    TempHome home;
    auto* store = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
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
    store->delectNetCollectionListItem("丙");
    EXPECT_TRUE(store->getRequestDict().isEmpty()); // nothing left to save from
    HDNeCollectionHeadImageData::resetInstance();
}
