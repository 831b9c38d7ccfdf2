/*
 * Checks how the share sheet lays out and paints its panel, what it reports to its delegate and
 * when, and how a share list row is drawn. The sheet tests open the sheet through show(), which
 * wires in the recording delegate and runs the manual clock past the opening slide. They then tap,
 * and call settle() to let the closing slide and the deletion happen. The delegate's records
 * belong to the fixture, so they add up over several sheets within one test.
 */
#include "ShareScreenFixture.h"

#include "screens/share/MXWeixinCell.h"
#include "screens/share/SharedMenuSheet.h"
#include "screens/share/SharedMenuSheetDelegate.h"
#include "screens/share/UIButtonMenu.h"
#include "support/SkinVariant.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

#include <QDir>
#include <QPointer>

namespace {

class MenuDelegate : public SharedMenuSheetDelegate {
public:
    QList<int> built;
    QList<int> clicked;
    // Runs parallel to clicked: entry i tells whether the sheet still had a superview when click i
    // was reported.
    QList<bool> sheetShownAtClick;
    // While null, the sheet uses its own 250 by 50 button.
    ui::Button* cancel = nullptr;

    void buttonView(UIButtonMenu*, int index) override { built << index; }
    ui::Button* cancelBtn() override { return cancel; }
    void clickMenuAtIndex(int index) override
    {
        clicked << index;
        sheetShownAtClick << (sheet && sheet->superview());
    }
    // A QPointer, so a report arriving after the sheet's deletion records false instead of reading
    // a dead object.
    QPointer<SharedMenuSheet> sheet;
};

QImage icon()
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class ShareMenu : public ShareScreenTest {
protected:
    SharedMenuSheet* show(int targets)
    {
        auto* sheet = new SharedMenuSheet;
        for (int i = 0; i < targets; ++i)
            sheet->addMenuImg(icon(), QStringLiteral("目标%1").arg(i));
        sheet->setDelegate(&delegate);
        delegate.sheet = sheet;
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void.
        EXPECT_TRUE(sheet->show());
        clock->advance(200);
        return sheet;
    }
    // Closing needs all three steps: the clock ends the slide, processEvents runs what that
    // queued, and deferred deletions are sent explicitly because processEvents alone may leave
    // them pending outside an event loop.
    void settle()
    {
        clock->advance(200);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MenuDelegate delegate;
};

TEST_F(ShareMenu, FourTargetsMakeTwoRowsOverTheCancelButton)
{
    SharedMenuSheet* sheet = show(4);
    const qreal W = root()->width();
    // Three 70-wide columns leave four equal gaps: at a width of 1024, (1024 - 210) / 4 = 203.5,
    // so columns start at 203.5, 477 and 750.5.
    const qreal gap = (W - 210) / 4;
    QList<UIButtonMenu*> targets;
    for (ui::View* v : sheet->menuMainView()->subviews())
        if (auto* t = qobject_cast<UIButtonMenu*>(v))
            targets << t;
    ASSERT_EQ(targets.size(), 4);
    EXPECT_EQ(targets[0]->frame(), QRectF(gap, 20, 70, 100));
    EXPECT_EQ(targets[2]->frame(), QRectF(gap + 2 * (70 + gap), 20, 70, 100));
    // The fourth target wraps to the first column, 5 below the first row: 20 + 100 + 5 = 125.
    // Cancel follows 10 under that row, at 235.
    EXPECT_EQ(targets[3]->frame(), QRectF(gap, 125, 70, 100));
    EXPECT_EQ(targets[0]->btn()->frame(), QRectF(5, 5, 60, 60));
    EXPECT_EQ(targets[0]->label()->frame(), QRectF(0, 65, 70, 35));
    EXPECT_EQ(sheet->cancelButton()->frame(), QRectF((W - 250) / 2, 235, 250, 50));
    EXPECT_EQ(sheet->cancelButton()->currentTitle(), QStringLiteral("取   消"));
    EXPECT_EQ(sheet->menuMainView()->frame(), QRectF(0, root()->height() - 300, W, 300));
    EXPECT_EQ(delegate.built, (QList<int>{0, 1, 2, 3}));
    render(QStringLiteral("share_menu"));
}

// The panel hides what lies beneath it (the now-playing screen's lyric lines) over its whole
// rectangle, from its top edge down.
TEST_F(ShareMenu, ThePanelIsOpaque)
{
    SharedMenuSheet* sheet = show(2);
    const QImage drawn = ui::Renderer::render(sheet->menuMainView());
    int seeThrough = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            seeThrough += qAlpha(drawn.pixel(x, y)) != 255;
    EXPECT_EQ(seeThrough, 0);
}

TEST_F(ShareMenu, ATargetIsReportedAfterTheSlideCancelAndOutsideReportNothing)
{
    // Becomes null once the sheet is deleted, which the checks below rely on.
    QPointer<SharedMenuSheet> sheet = show(2);
    QList<UIButtonMenu*> targets;
    for (ui::View* v : sheet->menuMainView()->subviews())
        if (auto* t = qobject_cast<UIButtonMenu*>(v))
            targets << t;
    tap(centreOf(targets[1]->btn()));
    // The clock has not moved since the tap, so the slide is still under way.
    EXPECT_TRUE(delegate.clicked.isEmpty()) << "only once the panel is down";
    settle();
    EXPECT_EQ(delegate.clicked, QList<int>{1});
    EXPECT_EQ(delegate.sheetShownAtClick, QList<bool>{true}) << "told before the sheet leaves the window";
    EXPECT_FALSE(sheet) << "the sheet goes";

    sheet = show(2);
    tap(centreOf(sheet->cancelButton()));
    settle();
    sheet = show(2);
    tap(QPointF(10, 10));
    settle();
    EXPECT_FALSE(sheet);
    // Still the single entry from the first sheet, so neither cancel nor the outside tap added
    // one.
    EXPECT_EQ(delegate.clicked, QList<int>{1});

    // A caller's own close reports the first target, as nothing was chosen yet.
    sheet = show(1);
    sheet->close();
    settle();
    EXPECT_EQ(delegate.clicked, (QList<int>{1, 0}));
}

TEST_F(ShareMenu, TheDelegatesCancelButtonKeepsItsSizeAndIsCentred)
{
    delegate.cancel = new ui::Button(QRectF(0, 0, 100, 40));
    SharedMenuSheet* sheet = show(0);
    EXPECT_EQ(sheet->cancelButton(), delegate.cancel);
    // With no targets the height of one row is still kept: 20 + 100 + 10 = 130.
    EXPECT_EQ(sheet->cancelButton()->frame(), QRectF((root()->width() - 100) / 2, 130, 100, 40));
    // Cancel must still work with the delegate taken away while the sheet is up.
    sheet->setDelegate(nullptr);
    tap(centreOf(sheet->cancelButton()));
    settle();
    EXPECT_TRUE(delegate.clicked.isEmpty());
}

// A share list row: its title on white, and the current skin's own arrow on the right.
TEST_F(ShareMenu, TheShareListRowShowsItsTitleAndTheSkinsArrow)
{
    const SkinVariant green(QStringLiteral("清新绿色"), QStringLiteral("green_shareView_share_arrow_icon.png"),
                            QSize(9, 13), QColor(0x30, 0xa0, 0x50));

    auto* cell = new MXWeixinCell(ui::TableViewCell::Style::Default, QStringLiteral("share"));
    cell->setFrame(0, 0, 320, 50);
    cell->TitleLabel()->setText(QStringLiteral("分享到朋友圈"));
    root()->addSubview(cell);
    EXPECT_EQ(cell->TitleLabel()->frame(), QRectF(50, 5, 165, 40));
    EXPECT_EQ(cell->TitleLabel()->textColor(), QColor(0x2a, 0x2a, 0x2a));
    // Centred vertically at the skin image's own size: (50 - 13) / 2 = 18.5.
    EXPECT_EQ(cell->accessoryImageView()->frame(), QRectF(275, 18.5, 9, 13));
    // The comparison is ordered: the arrow comes before the title.
    EXPECT_EQ(cell->contentView()->subviews(),
              (QList<ui::View*>{cell->accessoryImageView(), cell->TitleLabel()}));
    const QImage shown = ui::Renderer::render(cell);
    // (279, 24) falls inside the arrow; (260, 5) lies between the title's right edge at 215 and
    // the arrow at 275, so it shows the background.
    EXPECT_EQ(shown.pixelColor(279, 24), QColor(0x30, 0xa0, 0x50));
    EXPECT_EQ(shown.pixelColor(260, 5), QColor(Qt::white));
    render(QStringLiteral("share_list_row"));
    delete cell;
}
