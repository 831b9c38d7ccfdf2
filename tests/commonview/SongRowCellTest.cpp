/*
 * Checks how a song row cell places its subviews for each style, and that its title label paints
 * emoji in colour. The first test builds one cell per table entry, reads frames, fonts and the
 * presence of the optional views, then widens the cell to see the separator follow. The second
 * renders the title label to an image and scans its pixels.
 */
#include "WidgetRender.h"
#include "commonview/HDSimpleTableViewCell.h"

#include "ui/Label.h"

#include <gtest/gtest.h>

namespace {

TEST(SongRowCell, EachStyleBuildsItsOwnViewsAtTheirStartingPlaces)
{
    // The edit row moves both labels 30 pt right to make room for the check view, and the title
    // gives up that width: its right edge stays at 200 (60 + 140 and 90 + 110). Style 7 gets the
    // normal row's label places but neither the buttons nor the check view.
    const struct {
        int style;
        QRectF sequence, title;
        bool buttons, check;
    } cases[] = {
        {HDSimpleTableViewCell::NormalRow, {30, 0, 30, 50}, {60, 0, 140, 50}, true, false},
        {HDSimpleTableViewCell::EditRow, {60, 0, 30, 50}, {90, 0, 110, 50}, false, true},
        {7, {30, 0, 30, 50}, {60, 0, 140, 50}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        HDSimpleTableViewCell cell(ui::TableViewCell::Style::Default, QStringLiteral("SimpleTableView"), c.style);
        const qreal W = cell.width();
        // The numbers below rest on this width, so a mismatch ends the test here.
        ASSERT_EQ(W, 320);
        EXPECT_EQ(cell.sequenceLabel()->frame(), c.sequence);
        EXPECT_EQ(cell.titleLabel()->frame(), c.title);
        EXPECT_EQ(cell.sequenceLabel()->font().pixelSize(), 14);
        EXPECT_EQ(cell.titleLabel()->font().pixelSize(), 16);
        // Asserted, not expected: the pointers are dereferenced further down.
        ASSERT_EQ(cell.cueButton() != nullptr, c.buttons);
        ASSERT_EQ(cell.downloadBtn() != nullptr, c.buttons);
        ASSERT_EQ(cell.checkView() != nullptr, c.check);
        if (c.buttons) {
            // With W = 320 the cue button spans 280 to 330, 10 pt past the cell's edge, and
            // overlaps the download button (240 to 290) by 10. Insets of 15.5 leave a 19 pt
            // picture.
            EXPECT_EQ(cell.cueButton()->frame(), QRectF(W - 40, 0, 50, 50));
            EXPECT_EQ(cell.downloadBtn()->frame(), QRectF(W - 80, 0, 50, 50));
            EXPECT_EQ(cell.cueButton()->imageEdgeInsets(), (ui::EdgeInsets{15.5, 15.5, 15.5, 15.5}));
            EXPECT_FALSE(cell.downloadBtn()->imageForState(ui::Control::Highlighted).isNull());
        }
        if (c.check) {
            EXPECT_EQ(cell.checkView()->frame(), QRectF(30, 15.5, 19, 19));
        }

        // Flags: hidden, both with the HQ picture's size in whole points.
        for (ui::ImageView* flag : {cell.hdFlagImageView(), cell.newFlagImageView()}) {
            EXPECT_TRUE(flag->isHidden());
            EXPECT_EQ(flag->frame().topLeft(), QPointF(260, 19));
            EXPECT_EQ(flag->size(), cell.hdFlagImageView()->size());
        }
        // The separator lies 1 pt into the next row, 10 pt past both sides, and follows the width.
        EXPECT_EQ(cell.separatorView()->frame(), QRectF(-10, 49, W + 20, 2));
        EXPECT_EQ(cell.separatorView()->superview(), &cell);
        cell.setFrame(0, 0, 768, 50);
        EXPECT_EQ(cell.separatorView()->frame(), QRectF(-10, 49, 788, 2));
        EXPECT_EQ(cell.selectionStyle(), ui::TableViewCell::SelectionStyle::None);
    }
}

// Song tags and list names carry emoji; the title draws them in their colours, not as the empty
// box of a font that has none.
TEST(SongRowCell, AnEmojiInATitleIsDrawnInItsColours)
{
    HDSimpleTableViewCell cell(ui::TableViewCell::Style::Default, QStringLiteral("SimpleTableView"),
                               HDSimpleTableViewCell::NormalRow);
    cell.titleLabel()->setText(QStringLiteral("\U0001F525 Emoji song"));
    const QImage image = renderWidget(cell.titleLabel());
    bool flame = false;
    for (int y = 0; y < image.height() && !flame; ++y) {
        for (int x = 0; x < image.width() && !flame; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Wants one nearly opaque pixel with strong red and little blue. Orange (255, 140, 0)
            // differs by 255 and passes; white, grey or black text has red equal to blue and
            // fails.
            flame = c.alpha() > 200 && c.red() > 200 && c.red() - c.blue() > 120;
        }
    }
    EXPECT_TRUE(flame) << "the flame is drawn in no warm colour";
}

} // namespace
