/*
 * Checks a bar whose items line up from its left and right edges, and a manager that shows one
 * such bar at a time and slides between them. The first tests fill a bar, then compare frames,
 * lookups by type and the messages that taps send to a recording delegate. The others start from a
 * manager holding three bars and advance the fixture's clock, so they can look at a slide partway
 * through. Expected positions follow from a bar of 768 by 50 and the spacing in force.
 */
#include "ui/UiFixture.h"

#include "commonview/PageHeadManagerView.h"
#include "commonview/PageHeadView.h"
#include "ui/Renderer.h"

#include <QPointer>
#include <QTemporaryDir>

namespace {

// One message as the delegate heard it. Comparison is memberwise, so button is matched by address;
// it stays null for the side messages, which carry no button.
struct Call {
    QString message;
    int value;
    ui::Button* button;
    bool operator==(const Call&) const = default;
};

class RecordingHeadDelegate : public PageHeadViewDelegate {
public:
    void PageHeadViewLeftButtonTouhcUpInside(PageHeadView*, int index) override
    {
        calls.append({QStringLiteral("left"), index, nullptr});
    }
    void PageHeadViewRightButtonTouchUpInside(PageHeadView*, int index) override
    {
        calls.append({QStringLiteral("right"), index, nullptr});
    }
    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button* button, int type) override
    {
        calls.append({QStringLiteral("type"), type, button});
    }
    QList<Call> calls;
};

// Overrides one message and leaves the other two to the base class, so a delegate need not
// implement them.
class TypeOnlyDelegate : public PageHeadViewDelegate {
public:
    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button*, int type) override { types.append(type); }
    QList<int> types;
};

class PageHeadBar : public UiFixture {
protected:
    PageHeadView* addBar()
    {
        auto* bar = new PageHeadView;
        root()->addSubview(bar);
        return bar;
    }

    QPointF centreOf(const ui::View* view) const { return view->convertRect(view->bounds(), nullptr).center(); }
};

TEST_F(PageHeadBar, ItemsLineUpFromBothEdgesWithTheSpacingOfStyleOne)
{
    // No style is set, so the expected spacing is what a new bar starts with: 18 at the left, 18
    // between items, 10 at the right.
    PageHeadView* bar = addBar();
    EXPECT_EQ(bar->frame(), QRectF(0, 0, 768, 50));
    ui::Button* first = bar->AddLeftButtonWithType(0);   // 60 wide
    ui::Button* second = bar->AddLeftButtonWithType(5);  // 72 wide
    ui::Button* right1 = bar->AddRightButtonWithType(1); // 60 wide
    ui::Button* right2 = bar->AddRightButtonWithType(2);
    EXPECT_EQ(first->frame(), QRectF(18, 5, 60, 40));
    EXPECT_EQ(second->frame(), QRectF(96, 5, 72, 40));
    // Right items run inwards, so the first added is the outermost: 768 - 10 - 60 = 698, then 698
    // - 18 - 60 = 620.
    EXPECT_EQ(right1->frame(), QRectF(698, 5, 60, 40));
    EXPECT_EQ(right2->frame(), QRectF(620, 5, 60, 40));
    EXPECT_EQ(bar->leftViews(), (QList<ui::View*>{first, second}));
    EXPECT_EQ(bar->rightViews(), (QList<ui::View*>{right1, right2}));

    // Right items keep to the right edge when the bar grows.
    bar->setFrame(0, 0, 1024, 50);
    EXPECT_EQ(right1->frame().x(), 954);
    EXPECT_EQ(first->frame().x(), 18);

    bar->AddLeftItem(nullptr);
    bar->AddRightButton(nullptr);
    EXPECT_EQ(bar->leftViews().size(), 2);
    EXPECT_EQ(bar->rightViews().size(), 2);
}

TEST_F(PageHeadBar, SpacingStylesLayTheItemsOutAgain)
{
    // Styles 0 to 2 bring their own three distances; 3 and -1 have no preset and keep the 31, 7
    // and 5 set by hand.
    const struct {
        int style;
        qreal left, centre, right;
    } cases[] = {{0, 18, 22, 23}, {1, 18, 18, 10}, {2, 10, 18, 10}, {3, 31, 7, 5}, {-1, 31, 7, 5}};
    for (const auto& c : cases) {
        PageHeadView* bar = addBar();
        ui::View* a = new ui::View(QRectF(0, 0, 30, 20));
        ui::View* b = new ui::View(QRectF(0, 0, 40, 30));
        ui::View* r = new ui::View(QRectF(0, 0, 50, 50));
        bar->AddLeftItem(a);
        bar->AddLeftItem(b);
        bar->AddRightItem(r);
        // These come before the style so that a preset has something to overwrite; in the other
        // order they would replace the preset.
        bar->setLeftSpace(31);
        bar->setCenterSpace(7);
        bar->setRightSpace(5);
        bar->SetSpaceStyle(c.style);
        SCOPED_TRACE(c.style);
        EXPECT_EQ(bar->leftSpace(), c.left);
        EXPECT_EQ(bar->centerSpace(), c.centre);
        EXPECT_EQ(bar->rightSpace(), c.right);
        // With style 0, a starts at 18, b at 18 + 30 + 22 = 70 and r at 768 - 23 - 50 = 695.
        // Heights are centred, so a height of 20 gives y = 15.
        EXPECT_EQ(a->frame(), QRectF(c.left, 15, 30, 20));
        EXPECT_EQ(b->frame(), QRectF(c.left + 30 + c.centre, 10, 40, 30));
        EXPECT_EQ(r->frame(), QRectF(768 - c.right - 50, 0, 50, 50));
    }
}

TEST_F(PageHeadBar, TypedButtonsHaveTheirSizesAndImages)
{
    // Indexed by type, so the order matters and the number of entries must match the loop's 18.
    const QSizeF sizes[] = {{60, 40},  {60, 40},  {60, 40}, {60, 40},  {60, 40},  {72, 40},
                            {72, 40},  {102, 40}, {60, 40}, {102, 40}, {60, 40},  {102, 40},
                            {102, 40}, {102, 40}, {18, 18}, {94, 40},  {102, 40}, {2, 40}};
    for (int type = 0; type < 18; ++type) {
        SCOPED_TRACE(type);
        // A button made this way is in no bar yet, so the caller owns it and has to delete it.
        std::unique_ptr<ui::Button> button(PageHeadView::ButtonWithType(type));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->frame(), QRectF(QPointF(0, 0), sizes[type]));
        EXPECT_FALSE(button->imageForState(ui::Control::Normal).isNull());
        EXPECT_EQ(button->titleColorForState(ui::Control::Normal), QColor(108, 108, 108));
        EXPECT_EQ(button->isEnabled(), type != 17);
        const bool shaded = type == 1 || type == 2 || type == 3 || type == 10 || type == 15;
        EXPECT_EQ(!button->backgroundImageForState(ui::Control::Highlighted).isNull(), shaded);
    }
    std::unique_ptr<ui::Button> selectAll(PageHeadView::ButtonWithType(0));
    EXPECT_NE(selectAll->imageForState(ui::Control::Selected), selectAll->imageForState(ui::Control::Normal));
    EXPECT_EQ(selectAll->imageForState(ui::Control::Highlighted), selectAll->imageForState(ui::Control::Normal));
    std::unique_ptr<ui::Button> cancel(PageHeadView::ButtonWithType(4));
    EXPECT_NE(cancel->imageForState(ui::Control::Highlighted), cancel->imageForState(ui::Control::Normal));

    PageHeadView* bar = addBar();
    // Just below the range, just above it and far above it. The add methods return null for such a
    // type and leave the bar untouched.
    for (int type : {-1, 18, 100}) {
        EXPECT_EQ(PageHeadView::ButtonWithType(type), nullptr);
        EXPECT_EQ(bar->AddLeftButtonWithType(type), nullptr);
        EXPECT_EQ(bar->AddRightButtonWithType(type), nullptr);
    }
    EXPECT_TRUE(bar->leftViews().isEmpty());
    EXPECT_TRUE(bar->subviews().isEmpty());
}

TEST_F(PageHeadBar, ButtonsAreFoundByTypeFirstAddedFirst)
{
    PageHeadView* bar = addBar();
    // This one goes in before the left button of the same type, so finding it shows that the left
    // side has no precedence.
    ui::Button* firstEdit = bar->AddRightButtonWithType(5);
    bar->AddLeftButtonWithType(5);
    ui::Button* cancel = bar->AddLeftButtonWithType(4);
    EXPECT_EQ(bar->getButtonWithType(5), firstEdit);
    EXPECT_EQ(bar->getButtonWithType(4), cancel);
    EXPECT_EQ(bar->getButtonWithType(9), nullptr);
}

TEST_F(PageHeadBar, TapsReachTheDelegateWithSideIndexAndType)
{
    PageHeadView* bar = addBar();
    RecordingHeadDelegate delegate;
    bar->setDelegate(&delegate);
    ui::Button* plain = new ui::Button(QRectF(0, 0, 40, 30));
    bar->AddLeftButton(plain);
    ui::Button* edit = bar->AddLeftButtonWithType(5);
    ui::Button* finish = bar->AddRightButtonWithType(8);
    // A view that is no button still takes index 1 on the right, so the button after it reports 2.
    bar->AddRightItem(new ui::View(QRectF(0, 0, 20, 20)));
    ui::Button* cancel = bar->AddRightButtonWithType(4);

    tap(centreOf(edit));
    tap(centreOf(plain));
    tap(centreOf(cancel));
    tap(centreOf(finish));
    // Each tap sends two messages, first the side with the index, then the type with the button. A
    // button not made by type reports -1.
    const QList<Call> expected = {
        {"left", 1, nullptr},  {"type", 5, edit},   {"left", 0, nullptr},  {"type", -1, plain},
        {"right", 2, nullptr}, {"type", 4, cancel}, {"right", 0, nullptr}, {"type", 8, finish},
    };
    EXPECT_EQ(delegate.calls, expected);

    // A tap that ends outside the button reports nothing; a delegate of the type message alone
    // hears every tap.
    delegate.calls.clear();
    press(centreOf(edit));
    release(QPointF(400, 300));
    EXPECT_TRUE(delegate.calls.isEmpty());
    TypeOnlyDelegate typeOnly;
    bar->setDelegate(&typeOnly);
    tap(centreOf(plain));
    tap(centreOf(finish));
    EXPECT_EQ(typeOnly.types, (QList<int>{-1, 8}));

    // Also drops the pointer to a local delegate, which is destroyed before the bar is.
    bar->setDelegate(nullptr);
    tap(centreOf(edit)); // nobody to tell
}

class PageHeadManager : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        manager = new PageHeadManagerView;
        root()->addSubview(manager);
        for (int i = 0; i < 3; ++i) {
            // This size does not last: once added to the manager, a bar fills it at 768 by 50.
            bars[i] = new PageHeadView(QRectF(0, 0, 300, 20));
            bars[i]->AddLeftButtonWithType(i);
            manager->AddPageHeadView(bars[i]);
        }
    }

    // Switches and returns the incoming bar's x on screen halfway through the slide.
    qreal slide(int to)
    {
        manager->ShowHeadViewWithIndex(to);
        // 125 and then 200 carry the clock past the slide's end, so the switch is complete when
        // this returns.
        clock->advance(125);
        const qreal halfway = bars[to]->presentedFrame().x();
        clock->advance(200);
        return halfway;
    }

    PageHeadManagerView* manager = nullptr;
    PageHeadView* bars[3] = {};
};

TEST_F(PageHeadManager, FirstBarIsShownAtOnceTheOthersWait)
{
    EXPECT_EQ(manager->Count(), 3);
    EXPECT_EQ(manager->CurrentIndex(), 0);
    // Waiting bars are counted but are not subviews until they are shown.
    EXPECT_EQ(manager->subviews(), (QList<ui::View*>{bars[0]}));
    EXPECT_EQ(bars[1]->frame(), QRectF(0, 0, 768, 50));
    EXPECT_EQ(manager->backgroundColor(), QColor(0xd4, 0xd1, 0xcc));
    EXPECT_TRUE(manager->clipsToBounds());

    // The current index and the two values just outside 0 to 2: none of them starts a slide.
    for (int ignored : {0, -1, 3}) {
        manager->ShowHeadViewWithIndex(ignored);
        clock->advance(400);
        EXPECT_EQ(manager->CurrentIndex(), 0) << ignored;
        EXPECT_EQ(manager->subviews(), (QList<ui::View*>{bars[0]})) << ignored;
    }
    PageHeadManagerView empty;
    EXPECT_EQ(empty.CurrentIndex(), -1);
}

TEST_F(PageHeadManager, HigherBarsComeFromTheRightLowerOnesFromTheLeft)
{
    manager->ShowHeadViewWithIndex(2);
    EXPECT_EQ(manager->CurrentIndex(), 0); // until the slide ends
    clock->advance(125);
    EXPECT_GT(bars[2]->presentedFrame().x(), 0);
    EXPECT_LT(bars[0]->presentedFrame().x(), 0);
    clock->advance(200);
    EXPECT_EQ(manager->CurrentIndex(), 2);
    EXPECT_EQ(manager->subviews(), (QList<ui::View*>{bars[2]}));
    EXPECT_EQ(bars[2]->frame(), QRectF(0, 0, 768, 50));
    // The outgoing bar ends one full width away on the side it left by: -768 here, 768 for bar 2
    // on the way back.
    EXPECT_EQ(bars[0]->frame().x(), -768);

    const qreal fromLeft = slide(0);
    EXPECT_LT(fromLeft, 0);
    EXPECT_GT(fromLeft, -768);
    EXPECT_EQ(manager->CurrentIndex(), 0);
    EXPECT_EQ(bars[2]->frame().x(), 768);
    EXPECT_GT(slide(1), 0);
    EXPECT_EQ(manager->CurrentIndex(), 1);
}

TEST_F(PageHeadManager, AChoiceDuringASlideEndsOnTheLastChosenBar)
{
    // Both passes start with bar 0 current. The first asks for 0 while bar 1 is coming in;
    // CurrentIndex is still 0 then, so the request must not be dropped as already fulfilled. It
    // ends back on 0, which is where the second pass has to begin.
    for (int last : {0, 2}) {
        manager->ShowHeadViewWithIndex(1);
        clock->advance(100);
        manager->ShowHeadViewWithIndex(last);
        clock->advance(400);
        EXPECT_EQ(manager->CurrentIndex(), last);
        EXPECT_EQ(manager->subviews(), (QList<ui::View*>{bars[last]})) << last;
        EXPECT_EQ(bars[last]->frame(), QRectF(0, 0, 768, 50)) << last;
    }
}

TEST_F(PageHeadManager, StyleGoesToEveryBar)
{
    manager->SetSpaceStyle(2);
    for (PageHeadView* bar : bars) {
        EXPECT_EQ(bar->leftSpace(), 10);
        EXPECT_EQ(bar->leftViews().first()->frame().x(), 10);
    }
}

TEST_F(PageHeadManager, DestroyedDuringASlideEndsCleanly)
{
    // QPointer turns null when its object is destroyed, so the bar can be checked after the delete
    // without touching freed memory.
    const QPointer<ui::View> incoming = bars[1];
    manager->ShowHeadViewWithIndex(1);
    clock->advance(100);
    delete manager;
    EXPECT_TRUE(incoming.isNull()) << "the bars go with their manager";
    EXPECT_TRUE(root()->subviews().isEmpty());
    clock->advance(400); // the slide's end finds nothing left to move
    EXPECT_TRUE(root()->subviews().isEmpty());
}

TEST_F(PageHeadManager, RendersItsBarToPng)
{
    PageHeadView* bar = bars[0];
    bar->AddLeftButtonWithType(17);
    bar->AddLeftButtonWithType(9);
    bar->AddRightButtonWithType(3);
    bar->AddRightButtonWithType(14);
    bar->AddRightButtonWithType(5);
    bar->ReLayoutSubView(); // the first button came while the bar was 20 high

    // In a folder of this test's own: another run of the same test writes the same name.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("PageHeadManagerView.png"));
    ASSERT_TRUE(ui::Renderer::savePng(manager, path, 2.0));
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(1536, 100));

    // Frames of the buttons in the manager, and ink where a button is, background elsewhere.
    QList<QRectF> frames;
    for (ui::View* item : bar->leftViews() + bar->rightViews())
        frames.append(item->convertRect(item->bounds(), manager));
    // Left: 18, then 18 + 60 + 18 = 96, then 96 + 2 + 18 = 116. Right, from the edge inwards: 698,
    // 698 - 18 - 18 = 662, 662 - 18 - 72 = 572. The button 18 high sits at (50 - 18) / 2 = 16.
    const QList<QRectF> expected = {{18, 5, 60, 40},  {96, 5, 2, 40},    {116, 5, 102, 40},
                                    {698, 5, 60, 40}, {662, 16, 18, 18}, {572, 5, 72, 40}};
    EXPECT_EQ(frames, expected);
    const QColor background(0xd4, 0xd1, 0xcc);
    // The image has two pixels per point. x = 400 lies in the free stretch between 218, where the
    // left items end, and 572.
    EXPECT_EQ(image.pixelColor(2 * 400, 2 * 25), background);
    for (const QRectF& frame : expected) {
        bool ink = false;
        // Scans the button's middle row and stops at the first pixel that differs from the
        // background, since one is enough.
        for (int x = int(2 * frame.left()); x < int(2 * frame.right()) && !ink; ++x)
            ink = image.pixelColor(x, int(2 * frame.center().y())) != background;
        EXPECT_TRUE(ink) << frame.x();
    }
}

} // namespace
