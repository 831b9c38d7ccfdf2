/*
 * Tests the song list of a search result that opens with a singer row, driving the inner table by
 * scroll offsets and taps. makeTable builds and fills the table, then the tests read back cells,
 * the clicks kept by listOwner, the plays of the engine and the page requests of the service.
 * While the singer is shown it takes row 0, so table row r holds song r - 1 counted from zero, and
 * an unfinished list ends in one more row that loads the next page. Edit mode drops both extra
 * rows, which shifts every row number back by one.
 */
#include "OnlineTableFixture.h"

#include "catalogue/TestPicture.h"
#include "commonview/HDSearchSimpleTableView.h"
#include "commonview/HDSmallSimpleTableView.h"
#include "commonview/SearchResultSingerCell.h"
#include "commonview/SongRowArtwork.h"
#include "support/ProcessEvents.h"

namespace {

class SearchTable : public OnlineTableTest {
protected:
    void TearDown() override
    {
        // The singer's name is a global that makeTable sets, so it has to be emptied here or the
        // next test would start with it.
        g_singerSearchIndexName = QString();
        OnlineTableTest::TearDown();
    }

    // A search result with a singer, filled as the search page fills it.
    void makeTable(int songCount, bool finished, const QRectF& frame = QRectF(0, 0, 768, 600))
    {
        search = addTable<HDSearchSimpleTableView>(frame);
        search->setControlDelegate(listOwner.get());
        search->setUniqueCode(QStringLiteral("|search_1"));
        table = search;
        // The item is registered under the same code the table was given; the two strings must
        // stay equal for the table and its list item to belong together.
        item = registerList(QStringLiteral("|search_1"), 3);
        // Decides the last row: three songs make 4 rows when finished (singer and songs) and 5
        // when not, the fifth being the load-more row.
        item->isDataFinish = finished;
        search->setIsSinger(true);
        search->setSongcount(12);
        search->setAlbumcount(3);
        // Set before the songs go in, so that the name is in place for rows made from then on.
        g_singerSearchIndexName = QStringLiteral("<i>歌手</i>");
        fill(table, songs(songCount));
    }

    // Gives null when row 0 is scrolled out of view or is no singer cell. Tests call it afresh
    // after each scroll instead of keeping the pointer, since the cell may be another one by then.
    SearchResultSingerCell* singerRow() const
    {
        return qobject_cast<SearchResultSingerCell*>(table->m_tableView()->cellForRow(ui::IndexPath{0, 0}));
    }

    // The same view as the fixture's table, typed so that the calls of the search table can be
    // reached.
    HDSearchSimpleTableView* search = nullptr;
    HDDataItemPtr item;
};

TEST_F(SearchTable, TheSingerRowComesFirstAndMovesEverySongDownOne)
{
    makeTable(3, true);
    ui::TableView* inner = table->m_tableView();
    ASSERT_EQ(inner->numberOfRowsInSection(0), 4);
    EXPECT_EQ(inner->rectForRow(ui::IndexPath{0, 0}).height(), 103);
    // Sequence label and button tag both equal the table row here: the singer's row 0 makes up for
    // numbering that starts at 1.
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(inner->rectForRow(ui::IndexPath{0, r}).height(), 50);
        EXPECT_EQ(row(table, r)->sequenceLabel()->text(), QString::number(r));
        EXPECT_EQ(row(table, r)->cueButton()->tag(), r);
        EXPECT_EQ(row(table, r)->reuseIdentifier(), QStringLiteral("SimpleTableViewSearch"));
    }
    SearchResultSingerCell* singer = singerRow();
    ASSERT_TRUE(singer);
    EXPECT_EQ(singer->reuseIdentifier(), QStringLiteral("singerheadSimpleTableView"));
    // The singer's name is plain text, markup included.
    EXPECT_EQ(singer->titleLabel()->text(), QStringLiteral("<i>歌手</i>"));
    EXPECT_EQ(singer->countLabel()->text(), QStringLiteral("单曲：(12)     专辑：(3)"));
    EXPECT_EQ(singer->backgroundColor(), hex("#f8f4e7"));
    EXPECT_EQ(singer->singerView()->image(), SongRowArtwork::named(QStringLiteral("search_singer_default.png")));
    EXPECT_EQ(singer->moreView()->center(), QPointF(768 - 75, 51));
    renderWidget(table);

    // The play-later button of the first song's row queues the first song.
    tap(onScreen(row(table, 1)->cueButton()));
    // The button carries tag 1, yet the first song must be queued; without taking off the singer
    // row, song 2 would play.
    ASSERT_EQ(engine.plays().size(), 1);
    EXPECT_EQ(engine.plays()[0].song->fileName(), QStringLiteral("歌曲 1"));

    // A picture that arrives shows in the singer row; a short array changes nothing.
    search->refreshSingerHeadImageView({QStringLiteral("歌手")});
    EXPECT_EQ(singerRow()->singerView()->image(), SongRowArtwork::named(QStringLiteral("search_singer_default.png")));
    search->refreshSingerHeadImageView({QStringLiteral("歌手"), pngBytes()});
    // Decoded off the main thread.
    EXPECT_TRUE(processEventsUntil(
        [&] { return singerRow()->singerView()->image().size() == QImage::fromData(pngBytes()).size(); }));

    // Scrolled away and back, it keeps its texts and its arrow follows the width.
    search->setMXFrame(QRectF(0, 0, 1024, 150));
    inner->setContentOffset(QPointF(0, 110));
    EXPECT_FALSE(singerRow());
    inner->setContentOffset(QPointF(0, 0));
    ASSERT_TRUE(singerRow());
    EXPECT_EQ(singerRow()->titleLabel()->text(), QStringLiteral("<i>歌手</i>"));
    EXPECT_EQ(singerRow()->moreView()->center(), QPointF(1024 - 75, 51));

    // No songs: no singer row either.
    fill(table, {});
    table->refreshNow();
    EXPECT_EQ(inner->numberOfRowsInSection(0), 0);
}

TEST_F(SearchTable, TapsGiveTheRowAndItsSongWithoutTheOneSecondGuard)
{
    makeTable(3, false);
    ASSERT_EQ(table->m_tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(lastRowText(4), QStringLiteral("上拉加载更多..."));
    // Taken before the taps, to compare the reported records by identity. The singer row reports
    // the first song's record, and row 2 reports records[1].
    const QList<CellInfoPtr> records = table->cellInfos();
    tap(onScreen(singerRow()));
    tap(onScreen(row(table, 2)));
    tap(onScreen(table->m_tableView()->cellForRow(ui::IndexPath{0, 4})));
    // Three taps without any pause give two clicks: the singer's and the song's both arrive, and
    // the tap on the load-more row reports none.
    ASSERT_EQ(listOwner->clicks.size(), 2);
    EXPECT_EQ(listOwner->clicks[0].row, 0);
    EXPECT_EQ(listOwner->clicks[0].record, records[0]);
    EXPECT_EQ(listOwner->clicks[1].row, 2);
    EXPECT_EQ(listOwner->clicks[1].record, records[1]);

    // Edit mode: only the songs, at their own rows.
    search->beginEdit();
    ASSERT_EQ(table->m_tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->m_tableView()->rectForRow(ui::IndexPath{0, 0}).height(), 50);
    tap(onScreen(row(table, 0)));
    // Without the singer, row 0 is the first song, so the tap has to select records[0] and not a
    // neighbour.
    ASSERT_EQ(search->selectCellInfos(), QList<CellInfoPtr>{records[0]});
    EXPECT_EQ(records[0]->m_cellInfoSequenceNumber(), 1);
    search->endEdit();
    EXPECT_EQ(table->m_tableView()->numberOfRowsInSection(0), 5);
}

TEST_F(SearchTable, PullingPastTheLoadMoreRowUnderTheSingerAsksOnce)
{
    makeTable(3, false);
    // The answer is queued before the scroll, because the first offset past the end already sends
    // the request.
    push(page(3, 3, 6));
    table->m_tableView()->setContentOffset(QPointF(0, 1));
    EXPECT_EQ(lastRowText(4), QStringLiteral("加载中..."));
    table->m_tableView()->setContentOffset(QPointF(0, 2));
    table->m_tableView()->setContentOffset(QPointF(0, 0)); // the list springs back while it loads
    ASSERT_TRUE(waitForPage(0));
    EXPECT_EQ(service.requestCount(listPath), 1);
    // Five rows are singer, three songs and load-more row. Had the old songs stayed beside the new
    // ones, there would be 1 + 6 + 1 = 8.
    EXPECT_EQ(table->m_tableView()->numberOfRowsInSection(0), 5); // three new songs, not finished
}

TEST_F(SearchTable, SequenceNumbersUnderTheSingerShrinkFromRowAThousand)
{
    makeTable(1000, true, QRectF(0, 0, 768, 300));
    // Puts row 999 at the top, so that rows 999 and 1000 are both in the 300 high view and have
    // cells to read.
    table->m_tableView()->scrollToRow(ui::IndexPath{0, 999}, ui::TableView::ScrollPosition::Top, false);
    EXPECT_EQ(row(table, 999)->sequenceLabel()->font().pixelSize(), 14);
    EXPECT_EQ(row(table, 1000)->sequenceLabel()->text(), QStringLiteral("1000"));
    // Only an upper bound is checked, as the shrunken size depends on the font's widths. The limit
    // goes by the number shown: 999 still has the full 14 pixels.
    EXPECT_LT(row(table, 1000)->sequenceLabel()->font().pixelSize(), 14);
}

TEST_F(SearchTable, ASongOfTheDeviceLibraryIsMarkedAsAnyOtherOnlyInSearchResults)
{
    // One song that earns both flags and also counts as a device song, so the kind of table is the
    // only difference between the two cases.
    SongInfoPtr library = song(QStringLiteral("a"), 128, 1, QStringLiteral("ipod-library://item/1"));
    library->setSuperMp3Hash(QStringLiteral("S1"));
    ASSERT_TRUE(library->isIpod());
    struct Case {
        HDSmallSimpleTableView* table;
        bool flagsShown;
    };
    const Case cases[] = {{addTable<HDSearchSimpleTableView>(), true}, {addTable<HDSmallSimpleTableView>(), false}};
    for (const Case& c : cases) {
        c.table->addCellInfos({std::make_shared<CellInfo>(library, QStringLiteral("a"))});
        for (bool editing : {false, true}) {
            // The first round calls endEdit on a table that was never in edit mode, which has to
            // leave it as it was.
            editing ? c.table->beginEdit() : c.table->endEdit();
            SCOPED_TRACE(testing::Message() << c.table->metaObject()->className() << (editing ? " editing" : ""));
            // No singer was set on either table, so the song sits in row 0. The cell is fetched
            // after the mode change, not carried over from the round before.
            HDSimpleTableViewCell* cell = row(c.table, 0);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->hdFlagImageView()->isHidden(), !c.flagsShown);
            EXPECT_EQ(cell->newFlagImageView()->isHidden(), !c.flagsShown);
            if (!editing) {
                EXPECT_FALSE(cell->downloadBtn()->isHidden());
            }
        }
    }
}

} // namespace
