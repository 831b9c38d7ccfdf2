/*
 * Checks the view tree by itself, mostly without a window: geometry, stacking, ownership,
 * autoresizing, layout, visibility and hit testing. The root of each tree is a local on the stack
 * and its subviews are made with new, because a superview deletes the subviews it still holds.
 * Tests change the tree or a frame and read the result back at once, with no event loop in
 * between. The stacking tests compare subviews() with the z-values, since one decides touching and
 * the other drawing.
 */
#include "UiFixture.h"

#include "support/CaseName.h"
#include "ui/View.h"

#include <QPointer>

using ui::View;

namespace {

TEST(ViewTree, FramesBoundsAndConversionsUseFractionalPoints)
{
    // Halves and quarters are exact in binary, so sums come out exactly. The grandchild's origin
    // is (1 + 5.5, 2 + 6.5) = (6.5, 8.5) in parent, and adding parent's own origin gives (17,
    // 28.75), the result for a null target.
    View parent(QRectF(10.5, 20.25, 300, 200));
    auto* child = new View(QRectF(5.5, 6.5, 50, 40));
    parent.addSubview(child);
    auto* grandchild = new View(QRectF(1, 2, 10, 10));
    child->addSubview(grandchild);

    EXPECT_EQ(child->frame(), QRectF(5.5, 6.5, 50, 40));
    EXPECT_EQ(child->bounds(), QRectF(0, 0, 50, 40));
    EXPECT_EQ(child->center(), QPointF(30.5, 26.5));
    EXPECT_EQ(grandchild->convertPoint(QPointF(0, 0), &parent), QPointF(6.5, 8.5));
    EXPECT_EQ(grandchild->convertPoint(QPointF(0, 0), nullptr), QPointF(17, 28.75));
    EXPECT_EQ(parent.convertPoint(QPointF(6.5, 8.5), grandchild), QPointF(0, 0));

    // Moving the bounds origin shifts the subviews, as a scroll view does.
    parent.setBoundsOrigin(QPointF(0, 100));
    // Both views are inside parent's coordinate system, so nothing changes between them. Only the
    // way out of parent sees the shift: 28.75 - 100 = -71.25.
    EXPECT_EQ(grandchild->convertPoint(QPointF(0, 0), &parent), QPointF(6.5, 8.5));
    EXPECT_EQ(grandchild->convertPoint(QPointF(0, 0), nullptr), QPointF(17, -71.25));
    EXPECT_EQ(child->frame(), QRectF(5.5, 6.5, 50, 40));

    // Moving the centre keeps the size, so the origin is the centre less half of it: 100 - 25 = 75
    // and 100 - 20 = 80.
    child->setCenter(QPointF(100, 100));
    EXPECT_EQ(child->frame(), QRectF(75, 80, 50, 40));
}

TEST(ViewTree, SubviewsStackInInsertionOrderAndTagsAreFound)
{
    View parent(QRectF(0, 0, 100, 100));
    auto* a = new View;
    auto* b = new View;
    auto* c = new View;
    parent.addSubview(a);
    parent.addSubview(b);
    parent.addSubview(c);
    EXPECT_EQ(parent.subviews(), (QList<View*>{a, b, c}));
    EXPECT_LT(a->zValue(), b->zValue());

    // From here on, views that are already subviews are moved. The list runs from back to front,
    // and a move must neither duplicate a view nor lose one.
    parent.bringSubviewToFront(a);
    EXPECT_EQ(parent.subviews(), (QList<View*>{b, c, a}));
    parent.sendSubviewToBack(c);
    EXPECT_EQ(parent.subviews(), (QList<View*>{c, b, a}));
    parent.insertSubviewAbove(c, b);
    EXPECT_EQ(parent.subviews(), (QList<View*>{b, c, a}));
    parent.insertSubviewBelow(a, b);
    EXPECT_EQ(parent.subviews(), (QList<View*>{a, b, c}));
    // Here a is at index 0 and c at 2. Taking a out shifts c to 1, so a must go in at 1; using the
    // old index 2 would put it above c.
    parent.insertSubviewBelow(a, c); // from further below: lands directly under c
    EXPECT_EQ(parent.subviews(), (QList<View*>{b, a, c}));
    parent.insertSubviewBelow(a, b);
    parent.addSubview(a); // adding again brings it to the front
    EXPECT_EQ(parent.subviews(), (QList<View*>{b, c, a}));
    EXPECT_GT(a->zValue(), c->zValue());

    // The tag sits two levels down, so the search has to go past the direct subviews. An unknown
    // tag gives null.
    auto* deep = new View;
    deep->setTag(42);
    b->setTag(7);
    c->addSubview(deep);
    EXPECT_EQ(parent.viewWithTag(42), deep);
    EXPECT_EQ(parent.viewWithTag(7), b);
    EXPECT_EQ(parent.viewWithTag(99), nullptr);

    // A view cannot become a subview of its own descendant.
    deep->addSubview(&parent);
    EXPECT_EQ(parent.superview(), nullptr);
}

// Views are drawn by z-value and touched in the order of subviews(): the two must agree however
// the views were placed, also after many placed at one spot (which leaves no room between two
// neighbours' values).
TEST(ViewTree, TheStackFollowsTheSubviewsAfterManyInsertsAtOneSpot)
{
    View parent(QRectF(0, 0, 100, 100));
    auto* bottom = new View;
    auto* top = new View;
    parent.addSubview(bottom);
    parent.addSubview(top);
    QList<View*> middle;
    // Cases 0 and 2 both land directly above bottom, so 100 views are squeezed into that one gap,
    // while the others go under top and into the middle. Values picked midway between neighbours
    // could run out of distinct doubles there.
    for (int i = 0; i < 200; ++i) {
        auto* view = new View;
        middle << view;
        switch (i % 4) {
        case 0: parent.insertSubview(view, 1); break;
        case 1: parent.insertSubviewBelow(view, top); break;
        case 2: parent.insertSubviewAbove(view, bottom); break;
        case 3: parent.insertSubview(view, parent.subviews().size() / 2); break;
        }
    }
    // Moves views that are already in the crowded stack, to both ends and next to a given
    // neighbour, since moves must keep the z-values in step as inserts do.
    parent.sendSubviewToBack(middle[7]);
    parent.bringSubviewToFront(middle[9]);
    parent.insertSubviewBelow(middle[11], middle[50]);

    const QList<View*> order = parent.subviews();
    // 200 inserted views plus bottom and top. This is an ASSERT because the lines below index into
    // the list.
    ASSERT_EQ(order.size(), 202);
    EXPECT_EQ(order.first(), middle[7]);
    EXPECT_EQ(order.last(), middle[9]);
    EXPECT_EQ(order[order.indexOf(middle[50]) - 1], middle[11]);
    // The values must rise strictly: with equal ones Qt falls back on the order in which siblings
    // were inserted, which need not match subviews().
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->zValue(), order[i]->zValue()) << "at " << i;
}

TEST(ViewTree, RemovedViewsBelongToTheCallerAndDeletedOnesLeaveTheirSuperview)
{
    View parent(QRectF(0, 0, 100, 100));
    auto* kept = new View;
    auto* gone = new View;
    // A QPointer turns null when its object is deleted, so the test can ask about inner after its
    // superview is gone.
    QPointer<View> inner = new View;
    parent.addSubview(kept);
    parent.addSubview(gone);
    gone->addSubview(inner);

    // Deleting a subview directly must take it out of parent's list, or parent would keep a
    // dangling pointer, and must delete inner along with it.
    delete gone;
    EXPECT_EQ(parent.subviews(), QList<View*>{kept});
    EXPECT_TRUE(inner.isNull());

    kept->removeFromSuperview();
    EXPECT_TRUE(parent.subviews().isEmpty());
    EXPECT_EQ(kept->superview(), nullptr);
    // The graphics item link has to go too, not just the entry in subviews(). Otherwise parent
    // would still own the view that the caller deletes here.
    EXPECT_EQ(kept->parentItem(), nullptr);
    delete kept;
}

struct AutoresizeCase {
    const char* name;
    int mask;
    QRectF frame; // in a 200 x 100 superview
    // The superview's size after the change, smaller than before in two of the cases.
    QSizeF grownTo;
    QRectF expected;
};

class Autoresizing : public ::testing::TestWithParam<AutoresizeCase> {};

TEST_P(Autoresizing, KeepsTheMarginsTheMaskFixes)
{
    const AutoresizeCase& c = GetParam();
    View parent(QRectF(0, 0, 200, 100));
    auto* child = new View(c.frame);
    child->setAutoresizingMask(c.mask);
    parent.addSubview(child);
    // The child is added at the old size first, as its margins are measured against 200 x 100
    // before the change is shared out.
    parent.setFrame(QRectF(QPointF(0, 0), c.grownTo));
    EXPECT_EQ(child->frame(), c.expected) << c.name;
}

// Whatever is flexible takes up the change in size. With one flexible part it takes all of it: 200
// to 400 makes a width of 50 into 250. Several share in proportion to their size: the width of 150
// and right margin of 50 split 200 as 150 and 50, giving 300. The centred case splits 200 evenly
// between margins of 75, so the left one becomes 175. In the last case 50 - 180 stops at 0.
// GoogleTest does not accept spaces or brackets in test names, so the names go through caseName.
INSTANTIATE_TEST_SUITE_P(
    Masks, Autoresizing,
    ::testing::Values(
        AutoresizeCase{"none", View::AutoresizingNone, {10, 10, 50, 20}, {400, 300}, {10, 10, 50, 20}},
        AutoresizeCase{
            "width follows, both margins kept", View::FlexibleWidth, {10, 10, 50, 20}, {400, 300}, {10, 10, 250, 20}},
        AutoresizeCase{"pinned right", View::FlexibleLeftMargin, {10, 10, 50, 20}, {400, 100}, {210, 10, 50, 20}},
        AutoresizeCase{"pinned bottom", View::FlexibleTopMargin, {10, 10, 50, 20}, {200, 160}, {10, 70, 50, 20}},
        AutoresizeCase{
            "fills (18)", View::FlexibleWidth | View::FlexibleHeight, {0, 0, 200, 100}, {1024, 768}, {0, 0, 1024, 768}},
        AutoresizeCase{"all margins flexible (45) stays centred", 45, {75, 40, 50, 20}, {400, 300}, {175, 140, 50, 20}},
        AutoresizeCase{
            "shrinking", View::FlexibleWidth | View::FlexibleHeight, {10, 10, 180, 80}, {100, 50}, {10, 10, 80, 30}},
        AutoresizeCase{"width and right margin share by size",
                       View::FlexibleWidth | View::FlexibleRightMargin,
                       {0, 0, 150, 10},
                       {400, 100},
                       {0, 0, 300, 10}},
        AutoresizeCase{"never below zero", View::FlexibleWidth, {10, 10, 50, 20}, {20, 100}, {10, 10, 0, 20}}),
    [](const auto& named) { return caseName(named.param.name); });

TEST(ViewTree, AutoresizingReachesGrandchildrenAndCanBeSwitchedOff)
{
    View parent(QRectF(0, 0, 200, 100));
    auto* middle = new View(QRectF(0, 0, 200, 100));
    middle->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    auto* leaf = new View(QRectF(150, 80, 40, 10));
    leaf->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleTopMargin);
    parent.addSubview(middle);
    middle->addSubview(leaf);

    // The change passes down level by level: middle grows by 100 each way, and that in turn moves
    // leaf from (150, 80) to (250, 180).
    parent.setFrame(QRectF(0, 0, 300, 200));
    EXPECT_EQ(leaf->frame(), QRectF(250, 180, 40, 10));

    // The switch concerns middle's subviews and not middle itself, which still follows its own
    // mask while leaf stays put.
    middle->setAutoresizesSubviews(false);
    parent.setFrame(QRectF(0, 0, 400, 300));
    EXPECT_EQ(middle->frame(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(leaf->frame(), QRectF(250, 180, 40, 10));
}

TEST(ViewTree, LayoutSubviewsRunsOnResizeAndOnRequest)
{
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    } view;
    view.setFrame(QRectF(0, 0, 10, 10));
    EXPECT_EQ(view.layouts, 1);
    view.setFrame(QRectF(5, 5, 10, 10)); // a move alone needs no layout
    EXPECT_EQ(view.layouts, 1);
    // Requests do not add up: two of them lead to one layout, and the second layoutIfNeeded()
    // finds nothing left to do.
    view.setNeedsLayout();
    view.setNeedsLayout();
    view.layoutIfNeeded();
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 2);
}

TEST(ViewTree, AlphaNestsAndHiddenHidesTheSubtree)
{
    View parent(QRectF(0, 0, 100, 100));
    auto* child = new View(QRectF(0, 0, 50, 50));
    auto* leaf = new View(QRectF(0, 0, 10, 10));
    parent.addSubview(child);
    child->addSubview(leaf);
    // Opacity multiplies down the tree: 0.5 * 0.5 * 1.0 = 0.25. Had the 2.0 not been clamped, the
    // product would be 0.5.
    parent.setAlpha(0.5);
    child->setAlpha(0.5);
    leaf->setAlpha(2.0); // clamped
    EXPECT_DOUBLE_EQ(leaf->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(leaf->effectiveOpacity(), 0.25);

    child->setHidden(true);
    EXPECT_TRUE(child->isHidden());
    EXPECT_FALSE(leaf->isHidden()); // its own flag stays
    EXPECT_FALSE(leaf->isVisible());
}

TEST(ViewTree, HitTestFindsTheFrontmostInteractiveViewInsideItsSuperview)
{
    View parent(QRectF(0, 0, 200, 200));
    auto* back = new View(QRectF(0, 0, 100, 100));
    auto* front = new View(QRectF(50, 50, 100, 100));
    auto* overhang = new View(QRectF(90, 0, 50, 20)); // sticks out of back
    parent.addSubview(back);
    parent.addSubview(front);
    back->addSubview(overhang);

    // The point is in both back (0 to 100) and front (50 to 150); front was added later, so it
    // wins.
    EXPECT_EQ(parent.hitTest(QPointF(75, 75)), front);
    EXPECT_EQ(parent.hitTest(QPointF(25, 25)), back);
    // At x 95 the point is in both overhang and back. At x 120 it is still within overhang's frame
    // but past back's right edge at 100, so the touch goes to parent.
    EXPECT_EQ(parent.hitTest(QPointF(95, 10)), overhang);
    // Outside its superview's bounds a view takes no touches.
    EXPECT_EQ(parent.hitTest(QPointF(120, 10)), &parent);
    EXPECT_EQ(parent.hitTest(QPointF(300, 300)), nullptr);

    // A view that takes no touches lets them through to what lies behind it, so the same point now
    // finds back.
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(parent.hitTest(QPointF(75, 75)), back);
    back->setHidden(true);
    EXPECT_EQ(parent.hitTest(QPointF(75, 75)), &parent);
    // Back is shown again so that zero alpha is the one reason left for it to be passed over.
    back->setHidden(false);
    back->setAlpha(0.0);
    EXPECT_EQ(parent.hitTest(QPointF(75, 75)), &parent);
}

} // namespace
