/*
 * Drives a song table that can switch into an edit mode where taps choose rows. The tests fill a
 * table, enter edit mode, then tap rows or call the selection methods, and read the outcome from
 * three places: the selection list, the cells on screen and the fixture's owner. The owner keeps
 * edit taps and ordinary taps in separate lists, so a test can tell which path a tap took.
 * beginEdit has to come before the taps that should choose rows, and a refill or removal of the
 * rows empties the selection.
 */
#include "SongTableFixture.h"

#include "commonview/HDEditSimpleTableView.h"

namespace {

using EditTable = SongTableTest;

QList<int> sequenceNumbers(const QList<CellInfoPtr>& records)
{
    // Keeps the order of the records passed in, so one comparison covers both the order of choice
    // and the number each record carries.
    QList<int> numbers;
    for (const CellInfoPtr& r : records)
        numbers << r->m_cellInfoSequenceNumber();
    return numbers;
}

TEST_F(EditTable, TapsInEditModeToggleRowsInTheOrderTheyWereChosen)
{
    auto* table = addTable<HDEditSimpleTableView>();
    fill(table, songs(5));
    const QList<CellInfoPtr> rows = table->cellInfos();
    table->beginEdit();
    // Edit mode trades the cue button for the check view, and endEdit trades it back. The
    // assertion stops the test here because later lines read images through the check view.
    ASSERT_TRUE(row(table, 0)->checkView());
    EXPECT_FALSE(row(table, 0)->cueButton());

    // No one-second guard in edit mode.
    tap(onScreen(row(table, 3)));
    tap(onScreen(row(table, 1)));
    EXPECT_EQ(table->selectCellInfos(), (QList<CellInfoPtr>{rows[3], rows[1]}));
    // A tapped record is numbered by its row counted from one, not by when it was chosen: row 3
    // gives 4 and row 1 gives 2, while the list itself keeps the order of the taps.
    EXPECT_EQ(sequenceNumbers(table->selectCellInfos()), (QList<int>{4, 2}));
    ASSERT_EQ(owner.editClicks.size(), 2);
    EXPECT_EQ(owner.editClicks[1].row, 1);
    EXPECT_EQ(owner.editClicks[1].record, rows[1]);
    EXPECT_TRUE(owner.clicks.isEmpty());
    EXPECT_EQ(row(table, 3)->checkView()->image(), table->checekImageSelected());
    EXPECT_EQ(row(table, 2)->checkView()->image(), table->checkImageNormal());
    renderWidget(table);

    // A second tap on a chosen row takes it out and leaves the others, so only row 1 remains.
    tap(onScreen(row(table, 3)));
    EXPECT_EQ(table->selectCellInfos(), (QList<CellInfoPtr>{rows[1]}));

    // The selection outlives edit mode; outside it taps go to the owner once a second.
    table->endEdit();
    EXPECT_TRUE(row(table, 1)->cueButton());
    table->beginEdit();
    EXPECT_EQ(row(table, 1)->checkView()->image(), table->checekImageSelected());
    table->endEdit();
    // The two taps follow each other without a wait, so the second falls inside the one-second
    // guard and one click is counted although the rows differ.
    tap(onScreen(row(table, 0)));
    tap(onScreen(row(table, 2)));
    EXPECT_EQ(owner.clicks.size(), 1);
}

TEST_F(EditTable, SelectAllAndSelectionBySongUrl)
{
    auto* table = addTable<HDEditSimpleTableView>();
    const QList<SongInfoPtr> list = songs(4);
    fill(table, list);
    table->beginEdit();
    table->selectAll(true);
    EXPECT_EQ(table->selectCellInfos(), table->cellInfos());
    // Select-all leaves the numbers at 0, unlike single taps, which give row + 1. Code that reads
    // the numbers can't take them as row places after a select-all.
    EXPECT_EQ(sequenceNumbers(table->selectCellInfos()), (QList<int>{0, 0, 0, 0}));
    // A tap after select-all still toggles: row 2 was chosen, so it drops out and three of the
    // four remain.
    tap(onScreen(row(table, 2)));
    EXPECT_EQ(table->selectCellInfos().size(), 3);
    EXPECT_FALSE(table->isSelected(table->cellInfos()[2]));
    table->selectAll(false);
    EXPECT_TRUE(table->selectCellInfos().isEmpty());

    // Kept records select the rows of the same songs after a refill, at their new places.
    tap(onScreen(row(table, 0)));
    tap(onScreen(row(table, 3)));
    const QList<CellInfoPtr> kept = table->selectCellInfos();
    // The kept records belong to the old songs 0 and 3. Song 3 now stands in row 0 and song 0 is
    // gone, so one match is left: the new record of row 0, numbered 1 for its new place.
    fill(table, {list[3], song(QStringLiteral("新")), list[1]});
    EXPECT_TRUE(table->selectCellInfos().isEmpty()); // the refill emptied it
    table->setSelectCellInfos(kept);
    ASSERT_EQ(table->selectCellInfos().size(), 1);
    EXPECT_EQ(table->selectCellInfos()[0], table->cellInfos()[0]);
    EXPECT_EQ(table->selectCellInfos()[0]->m_cellInfoSequenceNumber(), 1);
    table->setSelectCellInfos({});
    EXPECT_TRUE(table->selectCellInfos().isEmpty());

    // A record of another song without a URL selects nothing; the same URL twice selects twice.
    SongInfoPtr noUrl = song(QStringLiteral("无"));
    noUrl->setSongURL(QString());
    table->setSelectCellInfos({std::make_shared<CellInfo>(noUrl, QStringLiteral("无")),
                               std::make_shared<CellInfo>(list[1], QString()), std::make_shared<CellInfo>(list[1], QString())});
    // Both records with the URL of list[1] resolve to row 2, so the table's own record for that
    // row appears twice. Duplicates in the input are not merged.
    EXPECT_EQ(table->selectCellInfos(), (QList<CellInfoPtr>{table->cellInfos()[2], table->cellInfos()[2]}));
}

TEST_F(EditTable, EditRowsPlaceTheFlagsFromTheTitleAndResetThemOnReuse)
{
    auto* table = addTable<HDEditSimpleTableView>(QRectF(0, 0, 768, 100));
    fill(table, {song(QStringLiteral("短"), 320, 1), song(QStringLiteral("长"), 128, 1)});
    table->beginEdit();
    HDSimpleTableViewCell* cell = row(table, 0);
    // In edit mode the label starts at x 90 and is 210 narrower than the table: 768 - 210 = 558.
    EXPECT_EQ(cell->titleLabel()->frame(), QRectF(90, 0, 768 - 210, 50));
    // The first flag's centre lies at 110 plus the width of the title text. One short character
    // measures under 20, hence the range 110 to 130; the HD flag follows 35 further right.
    const qreal newX = cell->newFlagImageView()->center().x();
    EXPECT_GT(newX, 110);
    EXPECT_LT(newX, 110 + 20);
    EXPECT_EQ(cell->hdFlagImageView()->center().x(), newX + 35);
    EXPECT_FALSE(cell->hdFlagImageView()->isHidden());

    // Reused for songs that are neither: no flag stays on.
    table->setSkincellColor(QStringLiteral("#112233"));
    owner.title = QString();
    fill(table, {song(QStringLiteral("a")), song(QStringLiteral("b"))});
    for (int r = 0; r < 2; ++r) {
        EXPECT_TRUE(row(table, r)->hdFlagImageView()->isHidden());
        EXPECT_TRUE(row(table, r)->newFlagImageView()->isHidden());
        // The owner answers the title colour with none: the default, not the skin's colour.
        EXPECT_EQ(row(table, r)->titleLabel()->textColor(), hex("#333333"));
    }

    // A title within 70 pt of the label's width places the flags from the full width.
    fill(table, {song(QString(34, QChar(u'长')), 320, 0)});
    // The label is 558 wide, so the flag's centre comes to 558 + 110 = 668, whatever the exact
    // text width. This song has no new flag, so the HD flag takes the first place instead of
    // standing 35 further on. The y of 25 is half the row height of 50.
    const qreal L = 768 - 210;
    EXPECT_EQ(row(table, 0)->hdFlagImageView()->center(), QPointF(L + 110, 25));
}

TEST_F(EditTable, AnOwnerWithoutTitleColoursGetsTheSkinColourInEditRows)
{
    // Overrides nothing, so the table gets the base class's answers to its questions.
    struct Quiet : HDSimpleTableViewDelegate {
    } quiet;
    auto* table = addTable<HDEditSimpleTableView>();
    table->setControlDelegate(&quiet);
    table->setSkincellColor(QStringLiteral("#112233"));
    table->addCellInfos({std::make_shared<CellInfo>(song(QStringLiteral("a")), QStringLiteral("a"))});
    table->beginEdit();
    EXPECT_EQ(row(table, 0)->titleLabel()->textColor(), hex("#112233"));
    table->endEdit();
    // The skin colour is still set, but it applies to edit rows only, so leaving edit mode brings
    // back the default.
    EXPECT_EQ(row(table, 0)->titleLabel()->textColor(), hex("#333333"));
}

TEST_F(EditTable, DraggingTheListAnnouncesItAndRemovingRowsEmptiesTheSelection)
{
    auto* table = addTable<HDEditSimpleTableView>(QRectF(0, 0, 768, 300));
    fill(table, songs(30));
    drag(QPointF(300, 250), QPointF(300, 50));
    // Comparing the whole list also proves that one drag posts the message once, not once per
    // movement.
    EXPECT_EQ(posted, QStringList{QStringLiteral("showviews")});
    EXPECT_GT(table->m_tableView()->contentOffset().y(), 0);
    table->selectAll(true);
    // The selection holds the same records as the rows, so it has to be emptied with them or it
    // would name rows the table no longer has.
    table->removeAllCellInfo();
    EXPECT_TRUE(table->selectCellInfos().isEmpty());
    EXPECT_TRUE(table->cellInfos().isEmpty());
}

} // namespace
