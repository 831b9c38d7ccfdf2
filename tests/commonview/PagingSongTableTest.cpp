#include "OnlineTableFixture.h"

#include "commonview/HDSmallSimpleTableView.h"

namespace {

class PagingTable : public OnlineTableTest {
protected:
    HDSmallSimpleTableView* makeTable(const QRectF& frame)
    {
        auto* paging = addTable<HDSmallSimpleTableView>(frame);
        paging->setControlDelegate(listOwner.get());
        paging->setUniqueCode(QStringLiteral("|SongList_7"));
        table = paging;
        return paging;
    }
    ui::TableView* inner() const { return table->m_tableView(); }
};

TEST_F(PagingTable, PullingPastTheEndFetchesTheNextPageUntilTheListIsFinished)
{
    HDSmallSimpleTableView* paging = makeTable(QRectF(0, 0, 768, 600));
    HDDataItemPtr item = registerList(QStringLiteral("|SongList_7"), 3);
    push(page(0, 3, 6));
    registry->requestData();
    ASSERT_TRUE(waitForPage(0));

    // Three songs of six: a fourth row invites the next page and takes no touches.
    ASSERT_EQ(inner()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(lastRowText(3), QStringLiteral("上拉加载更多..."));
    ui::TableViewCell* more = inner()->cellForRow(ui::IndexPath{0, 3});
    EXPECT_FALSE(more->isUserInteractionEnabled());
    EXPECT_EQ(more->tag(), 222);
    EXPECT_EQ(more->textLabel()->frame(), QRectF(50.15, 0, 217, 50));
    tap(onScreen(more));
    EXPECT_TRUE(owner.clicks.isEmpty() && listOwner->clicks.isEmpty());
    renderWidget(paging);

    // The next page is served from here on: a request that came before it would be answered 500
    // and asked again. Leaving edit mode springs the rows back to the top, which already is a
    // movement past the end.
    push(page(3, 3, 6));

    // Edit mode drops the row and pages nothing.
    paging->beginEdit();
    EXPECT_EQ(inner()->numberOfRowsInSection(0), 3);
    inner()->setContentOffset(QPointF(0, 1));
    EXPECT_FALSE(item->isLoading);
    EXPECT_EQ(service.requestCount(listPath), 1);
    paging->endEdit();
    EXPECT_EQ(inner()->numberOfRowsInSection(0), 4);

    // The rows do not fill the table, so any movement is past the end: one request, however
    // often it is pulled while the page loads.
    inner()->setContentOffset(QPointF(0, 2));
    EXPECT_EQ(lastRowText(3), QStringLiteral("加载中..."));
    EXPECT_TRUE(item->isLoading);
    EXPECT_EQ(registry->curUniqueCode(), QStringLiteral("|SongList_7"));
    inner()->setContentOffset(QPointF(0, 3));
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(service.requestCount(listPath), 2);

    // Finished: one row per song, and pulling asks for nothing more.
    EXPECT_TRUE(item->isDataFinish);
    ASSERT_EQ(inner()->numberOfRowsInSection(0), 6);
    EXPECT_EQ(row(table, 5)->titleLabel()->text(), QStringLiteral("歌手 - 歌 6"));
    inner()->setContentOffset(QPointF(0, 4));
    inner()->setContentOffset(QPointF(0, 5));
    EXPECT_EQ(service.requestCount(listPath), 2);
    EXPECT_FALSE(item->isLoading);
}

TEST_F(PagingTable, OnlyMoreThanTenPointsPastTheEndAsksForThePage)
{
    makeTable(QRectF(0, 0, 768, 300));
    HDDataItemPtr item = registerList(QStringLiteral("|SongList_7"), 20);
    push(page(0, 20, 40));
    registry->requestData();
    ASSERT_TRUE(waitForPage(0));
    ASSERT_EQ(inner()->contentSize().height(), 21 * 50);

    push(page(20, 20, 40)); // served before it is asked for
    inner()->setContentOffset(QPointF(0, 21 * 50 + 10 - 300));
    EXPECT_EQ(lastRowText(20), QStringLiteral("上拉加载更多..."));
    EXPECT_FALSE(item->isLoading);
    inner()->setContentOffset(QPointF(0, 21 * 50 + 10.5 - 300));
    EXPECT_EQ(lastRowText(20), QStringLiteral("加载中..."));
    EXPECT_TRUE(item->isLoading);
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(service.requestCount(listPath), 2);
    EXPECT_EQ(inner()->numberOfRowsInSection(0), 40);
}

TEST_F(PagingTable, WithoutItsListTheLoadMoreRowShowsLoadingButAsksForNothing)
{
    makeTable(QRectF(0, 0, 768, 600));
    fill(table, songs(3));
    EXPECT_EQ(inner()->numberOfRowsInSection(0), 4);
    inner()->setContentOffset(QPointF(0, 1));
    EXPECT_EQ(lastRowText(3), QStringLiteral("加载中..."));
    EXPECT_EQ(service.requestCount(), 0);
    // An empty list has no rows at all.
    fill(table, {});
    table->refreshNow();
    EXPECT_EQ(inner()->numberOfRowsInSection(0), 0);
}

TEST_F(PagingTable, RowsShowHqByTheHqFileAndTheDownloadButtonAlways)
{
    makeTable(QRectF(0, 0, 768, 600));
    SongInfoPtr hqFile = song(QStringLiteral("a"), 128, 0);
    hqFile->setSuperMp3Hash(QStringLiteral("S1"));
    SongInfoPtr highRate = song(QStringLiteral("b"), 320, 1, QStringLiteral("/music/b.mp3"));
    table->setSkincellColor(QStringLiteral("#445566"));
    owner.title.reset();
    struct Quiet : HDSimpleTableViewDelegate {
    } quiet;
    table->setControlDelegate(&quiet);
    table->addCellInfos({std::make_shared<CellInfo>(hqFile, QStringLiteral("a")),
                         std::make_shared<CellInfo>(highRate, QStringLiteral("b"))});
    HDSimpleTableViewCell* first = row(table, 0);
    EXPECT_FALSE(first->hdFlagImageView()->isHidden());
    EXPECT_TRUE(row(table, 1)->hdFlagImageView()->isHidden());
    EXPECT_FALSE(row(table, 1)->newFlagImageView()->isHidden());
    EXPECT_FALSE(row(table, 1)->downloadBtn()->isHidden()); // a local song too
    EXPECT_EQ(first->cueButton()->center(), QPointF(768 - 38, 25));
    EXPECT_EQ(first->downloadBtn()->center(), QPointF(768 - 88, 25));
    EXPECT_EQ(first->titleLabel()->textColor(), hex("#445566"));

    static_cast<HDSmallSimpleTableView*>(table)->beginEdit();
    EXPECT_FALSE(row(table, 0)->hdFlagImageView()->isHidden());
    EXPECT_TRUE(row(table, 1)->hdFlagImageView()->isHidden());
    EXPECT_EQ(inner()->numberOfRowsInSection(0), 2);
}

} // namespace
