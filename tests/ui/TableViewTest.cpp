/*
 * Feeds a table from a small in-memory source and checks which cells and headers it makes, where
 * it places them and how it handles touches. The source is both data source and delegate; it
 * counts requests and new cells, so reuse shows up as numbers. Tests change the source's sizes and
 * then call reloadData, which is when the table takes up the new data. Most expected offsets are
 * plain sums of row heights and 22-point headers in a table 500 high.
 */
#include "UiFixture.h"

#include "ui/Label.h"
#include "ui/SectionIndexView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <algorithm>

using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

namespace {

// Rows "s-r" in sections of the given sizes; every section titled by a letter.
struct Source : ui::TableViewDataSource, ui::TableViewDelegate {
    QList<int> sizes;
    bool titles = false;
    // New cells are counted in made, requests in asked; the difference is the number of cells
    // reused.
    int made = 0;
    int asked = 0;
    QList<IndexPath> selected;
    QList<IndexPath> deselected;

    int numberOfSections(TableView*) override { return int(sizes.size()); }
    int numberOfRows(TableView*, int section) override { return sizes[section]; }
    TableViewCell* cellForRow(TableView* table, const IndexPath& path) override
    {
        ++asked;
        // A cell from the queue still carries its former row's text, so the text is set below for
        // new and reused cells alike. The identifier must match the one given to new cells, or
        // none would ever be found for reuse.
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("row"));
            ++made;
        }
        cell->textLabel()->setText(QStringLiteral("%1-%2").arg(path.section).arg(path.row));
        return cell;
    }
    QString titleForHeader(TableView*, int section) override
    {
        // Section 0 is "A"; sections past 25 run on into later characters, which stay distinct
        // even for 10000 sections. An empty title takes up no header space.
        return titles ? QString(QChar('A' + section)) : QString();
    }
    QStringList sectionIndexTitles(TableView*) override
    {
        QStringList all;
        for (int s = 0; titles && s < sizes.size(); ++s)
            all << QString(QChar('A' + s));
        return all;
    }
    void didSelectRow(TableView*, const IndexPath& path) override { selected << path; }
    void didDeselectRow(TableView*, const IndexPath& path) override { deselected << path; }
};

class TableViewTest : public UiFixture {
protected:
    // Fills the source before the table first reads it. With rows of 50 in a height of 500, ten
    // rows fit exactly when there are no headers.
    TableView* makeTable(const QList<int>& sizes, bool titles = false)
    {
        source.sizes = sizes;
        source.titles = titles;
        auto* table = new TableView(QRectF(0, 0, 400, 500));
        table->setRowHeight(50);
        table->setDataSource(&source);
        table->setDelegate(&source);
        root()->addSubview(table);
        table->reloadData();
        return table;
    }

    // The titles of the section headers the table holds, in the order of its subviews.
    static QStringList headerTitles(TableView* table)
    {
        QStringList titles;
        for (ui::View* child : table->subviews()) {
            if (child->objectName() != QStringLiteral("tableSectionHeader"))
                continue;
            const auto labels = child->subviews();
            titles << (labels.isEmpty() ? QString() : static_cast<ui::Label*>(labels.first())->text());
        }
        return titles;
    }

    static QStringList visibleTexts(TableView* table)
    {
        QStringList texts;
        // Relies on each visible row having a cell, since cellForRow gives null for rows out of
        // sight.
        for (const IndexPath& path : table->indexPathsForVisibleRows())
            texts << table->cellForRow(path)->textLabel()->text();
        return texts;
    }

    Source source;
};

TEST_F(TableViewTest, AThousandRowsMakeOnlyTheCellsInSightAndReuseThemWhileScrolling)
{
    TableView* table = makeTable({1000});
    EXPECT_EQ(table->contentSize(), QSizeF(400, 50000));
    EXPECT_EQ(source.made, 10);
    EXPECT_EQ(visibleTexts(table).first(), QStringLiteral("0-0"));
    EXPECT_EQ(visibleTexts(table).last(), QStringLiteral("0-9"));

    // Steps of 37 do not line up with rows of 50, so rows keep entering and leaving partly shown.
    // The last step lands on 49469, so the exact end is set afterwards.
    for (qreal y = 0; y <= 49500; y += 37)
        table->setContentOffset(QPointF(0, y));
    table->setContentOffset(QPointF(0, 49500));
    // At most 11 rows of 50 can touch a height of 500 at once, so the limit of 12 leaves one to
    // spare.
    EXPECT_LE(source.made, 12);
    EXPECT_LE(table->cellCount(), 12);
    EXPECT_EQ(visibleTexts(table),
              (QStringList{"0-990", "0-991", "0-992", "0-993", "0-994", "0-995", "0-996", "0-997", "0-998", "0-999"}));
    // A partly visible row at each end counts as visible.
    table->setContentOffset(QPointF(0, 25));
    // The table shows 25 to 525, which touches rows 0 to 10.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 11);
    EXPECT_EQ(table->cellForRow(IndexPath{0, 0})->frame(), QRectF(0, 0, 400, 50));
    EXPECT_EQ(table->cellForRow(IndexPath{0, 500}), nullptr);
}

TEST_F(TableViewTest, DraggingTheTableScrollsItAndATapSelectsTheRowUnderTheFinger)
{
    TableView* table = makeTable({1000});
    drag(QPointF(200, 400), QPointF(200, 100), 10, 16, false);
    clock->advance(300);
    release(QPointF(200, 100));
    EXPECT_EQ(table->contentOffset(), QPointF(0, 300));
    EXPECT_TRUE(source.selected.isEmpty()); // a drag selects nothing

    tap(QPointF(200, 30)); // content y 330: row 6
    EXPECT_EQ(source.selected, QList<IndexPath>{(IndexPath{0, 6})});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 6}));
    EXPECT_TRUE(table->cellForRow(IndexPath{0, 6})->isSelected());
    // Content y is 300 + 80 = 380, so row 7 is selected and row 6 gives way: one row is selected
    // at a time.
    tap(QPointF(200, 80));
    EXPECT_EQ(source.deselected, QList<IndexPath>{(IndexPath{0, 6})});
    EXPECT_FALSE(table->cellForRow(IndexPath{0, 6})->isSelected());

    // A tap on a list that still glides only stops it.
    drag(QPointF(200, 400), QPointF(200, 200), 5, 16);
    // If the table were already at rest, the tap would select a row and prove nothing about
    // stopping.
    ASSERT_TRUE(table->isDecelerating());
    clock->advance(50);
    tap(QPointF(200, 130));
    EXPECT_FALSE(table->isDecelerating());
    const QPointF stoppedAt = table->contentOffset();
    clock->advance(500);
    EXPECT_EQ(table->contentOffset(), stoppedAt);
    // Still only rows 6 and 7 from the taps above.
    EXPECT_EQ(source.selected.size(), 2);

    table->setAllowsSelection(false);
    tap(QPointF(200, 130));
    EXPECT_EQ(source.selected.size(), 2);
}

TEST_F(TableViewTest, SectionsHaveHeadersThatStayOnTopAndAnIndexThatJumpsToThem)
{
    TableView* table = makeTable({3, 20, 5}, true);
    EXPECT_EQ(table->rectForHeader(1), QRectF(0, 22 + 150, 400, 22));
    EXPECT_EQ(table->rectForRow(IndexPath{1, 0}), QRectF(0, 22 + 150 + 22, 400, 50));
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, 22 + 150 + 22 + 60)), (IndexPath{1, 1}));
    // This point is on the header of section 0, and a header belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, 5)), (IndexPath{-1, -1}));

    ui::SectionIndexView* index = table->sectionIndexView();
    ASSERT_FALSE(index->isHidden());
    EXPECT_EQ(index->titles(), (QStringList{"A", "B", "C"}));
    // A touch on the index's "C" brings section 2 to the top (or as far as the content goes).
    const QRectF onScreen = index->sceneBoundingRect();
    // Repeats the index's own layout: titles are at most 16 high and centred as a group, so the
    // third of three sits one title height below the centre.
    const int rowsHigh = qMin(16, int((onScreen.height() - 8) / 3));
    const qreal cY = onScreen.center().y() + rowsHigh; // middle of the third title
    tap(QPointF(onScreen.center().x(), cY));
    // Section 2 starts at 172 + 22 + 1000 = 1194, but the content of 1466 lets the offset reach
    // only 966, so the end of the content decides.
    EXPECT_EQ(table->contentOffset().y(), qMin(table->rectForSection(2).top(), table->maximumContentOffset().y()));

    // Offset 272 lies inside section 1, which runs from 172 to 1194.
    table->setContentOffset(QPointF(0, 22 + 150 + 100));
    QList<ui::View*> headers;
    for (ui::View* child : table->subviews()) {
        if (child->objectName() == QStringLiteral("tableSectionHeader"))
            headers << child;
    }
    // The header of section 2 exists because the jump above brought it into sight, and headers
    // stay until a reload. They are indexed below in the order they were made, which here is
    // section order.
    ASSERT_EQ(headers.size(), 3);
    EXPECT_EQ(headers[1]->frame().top(), table->contentOffset().y());           // pinned
    EXPECT_EQ(headers[0]->frame().bottom(), table->rectForSection(0).bottom()); // pushed up and away
}

TEST_F(TableViewTest, TenThousandSectionsMakeOnlyTheHeadersInSightAndAReloadTakesThemAway)
{
    const auto title = [](int section) { return QString(QChar('A' + section)); };
    // Sections of 22 + 50: the 500 points of the table show sections 0 to 6.
    TableView* table = makeTable(QList<int>(10000, 1), true);
    QStringList expected;
    for (int s = 0; s < 7; ++s)
        expected << title(s);
    EXPECT_EQ(headerTitles(table), expected);

    // Top places the section's header at the top edge, not the row itself, so the pinned header
    // does not cover the row.
    table->scrollToRow(IndexPath{9000, 0}, TableView::ScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y(), 9000 * 72);
    for (int s = 9000; s < 9007; ++s)
        expected << title(s);
    EXPECT_EQ(headerTitles(table), expected); // the first ones stay until the next load
    // Kept in a variable because the iterator found below points into this list.
    const QList<ui::View*> children = table->subviews();
    const auto pinned = std::find_if(children.cbegin(), children.cend(), [&](ui::View* v) {
        return v->objectName() == QStringLiteral("tableSectionHeader") && v->frame().top() == 9000 * 72;
    });
    ASSERT_NE(pinned, children.cend());
    // Headers stack above the cells and below the index of titles.
    EXPECT_GT((*pinned)->zValue(), table->cellForRow(IndexPath{9000, 0})->zValue());
    EXPECT_LT((*pinned)->zValue(), table->sectionIndexView()->zValue());

    source.sizes = {3};
    table->reloadData();
    EXPECT_EQ(headerTitles(table), QStringList{title(0)});
}

TEST_F(TableViewTest, ReloadFollowsTheDataAndScrollToRowPlacesIt)
{
    TableView* table = makeTable({100});
    table->scrollToRow(IndexPath{0, 50}, TableView::ScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y(), 2500);
    // The middle of row 50 is at 2525, and half the table's height above it is 2275.
    table->scrollToRow(IndexPath{0, 50}, TableView::ScrollPosition::Middle, false);
    EXPECT_EQ(table->contentOffset().y(), 2500 + 25 - 250);
    table->scrollToRow(IndexPath{0, 99}, TableView::ScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y(), 4500);
    // Row 95 will not exist after the reload, so the selection has to go with it.
    table->selectRow(IndexPath{0, 95}, false);

    source.sizes = {12};
    const int askedBefore = source.asked;
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 12);
    EXPECT_EQ(table->contentOffset().y(), 100); // pulled back to the new end
    EXPECT_EQ(visibleTexts(table).first(), QStringLiteral("0-2"));
    // Twelve rows make 600 points, so the offset drops to 100 and rows 2 to 11 show. Exactly ten
    // requests means the offset was corrected before cells were asked for.
    EXPECT_EQ(source.asked - askedBefore, 10);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{-1, -1}));
    EXPECT_LE(table->cellCount(), 12);

    source.sizes = {};
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().isEmpty());
    EXPECT_EQ(table->numberOfSections(), 0);
}

TEST_F(TableViewTest, RowHeightsComeFromTheDelegate)
{
    // Even rows are 20 high and odd ones 100, so row 3 starts at 20 + 100 + 20 = 140 and ends at
    // 240.
    struct Tall : Source {
        qreal heightForRow(TableView*, const IndexPath& path) override { return path.row % 2 ? 100 : 20; }
    } tall;
    tall.sizes = {10};
    // Built by hand because makeTable would connect the fixture's source and set a fixed row
    // height.
    auto* table = new TableView(QRectF(0, 0, 300, 200));
    table->setDataSource(&tall);
    table->setDelegate(&tall);
    root()->addSubview(table);
    table->reloadData();
    EXPECT_EQ(table->contentSize().height(), 5 * 20 + 5 * 100);
    EXPECT_EQ(table->rectForRow(IndexPath{0, 3}), QRectF(0, 140, 300, 100));
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 4); // rows 0 to 3 reach past 200
}

} // namespace
