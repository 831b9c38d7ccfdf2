/*
 * Checks the helpers that place a view by an anchor or change its frame, alpha and centre, at once
 * or over time. The animation tests install a manual clock for the whole process, so they can
 * compare the value that was set with the one presented at a chosen moment.
 */
#include "commonview/UIViewez.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "ui/Animator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The frame's origin is the target point, and the anchor is a fraction of the size: for the centre
// case 100 - 0.5 x 40 = 80 and 100 - 0.5 x 20 = 90.
struct AlignCase {
    const char* name;
    QRectF frame;
    QPointF anchor;
    QRectF expected;
};

class AlignPoint : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignPoint, PutsTheAnchorOnThePoint)
{
    UIViewEz view;
    UIViewez::setFrameAlignPoint(&view, GetParam().frame, GetParam().anchor);
    EXPECT_EQ(view.frame(), GetParam().expected);
}

// Anchors outside 0 to 1 are not clamped: 2 gives 100 - 2 x 40 = 20, and -0.5 gives 10 + 0.5 x 40
// = 30.
INSTANTIATE_TEST_SUITE_P(Anchors, AlignPoint,
                         ::testing::Values(AlignCase{"centre", {100, 100, 40, 20}, {0.5, 0.5}, {80, 90, 40, 20}},
                                           AlignCase{"bottomRight", {100, 100, 40, 20}, {1, 1}, {60, 80, 40, 20}},
                                           AlignCase{"topLeft", {100, 100, 40, 20}, {0, 0}, {100, 100, 40, 20}},
                                           AlignCase{"bottomCentre", {100, 100, 40, 20}, {0.5, 1}, {80, 80, 40, 20}},
                                           AlignCase{"beyondTheRight", {100, 100, 40, 20}, {2, 0}, {20, 100, 40, 20}},
                                           AlignCase{"beforeTheLeft", {10, 10, 40, 20}, {-0.5, 0}, {30, 10, 40, 20}}),
                         [](const auto& named) { return std::string(named.param.name); });

class UIViewezAnimation : public ::testing::Test {
protected:
    void SetUp() override { platform::Clock::setInstance(clock); }
    void TearDown() override
    {
        // The animator is shared, so its animations are dropped while the manual clock is still in
        // place and cannot run on into the next test.
        ui::Animator::instance()->reset();
        platform::Clock::setInstance(nullptr);
    }
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

TEST_F(UIViewezAnimation, TimesBelowOneHundredthApplyAtOnceAndLongerOnesAnimate)
{
    // The nearest float above 0.01 pins the limit down: 0.01 itself still applies at once.
    const float justAbove = std::nextafter(0.01f, 1.0f);
    struct Case {
        float seconds;
        bool animates;
    };
    for (const Case& c :
         {Case{0.0f, false}, Case{-1.0f, false}, Case{0.01f, false}, Case{justAbove, true}, Case{0.3f, true}}) {
        ui::View view(QRectF(0, 0, 10, 10));
        UIViewez::setFrameAndAnimationTime(&view, QRectF(50, 0, 10, 10), c.seconds);
        UIViewez::setAlphaAndAnimation(&view, 0.25f, c.seconds);
        UIViewez::setCenterPointAndAnimationTime(&view, QPointF(55, 30), c.seconds);
        // The centre is set last and wins: (55, 30) less half the size of 10 gives the origin (50,
        // 25).
        EXPECT_EQ(view.frame(), QRectF(50, 25, 10, 10));
        EXPECT_DOUBLE_EQ(view.alpha(), 0.25);
        EXPECT_EQ(view.presentedFrame() != view.frame(), c.animates) << c.seconds;
        EXPECT_EQ(view.opacity() != 0.25, c.animates) << c.seconds;
        // 400 ms outlasts the longest case of 0.3 s, so each animation has ended.
        clock->advance(400);
        EXPECT_EQ(view.presentedFrame(), QRectF(50, 25, 10, 10));
        EXPECT_DOUBLE_EQ(view.opacity(), 0.25);
    }
}

TEST_F(UIViewezAnimation, AlignPointIsNeverAnimatedEvenInsideAnAnimation)
{
    ui::View view(QRectF(0, 0, 10, 10));
    UIViewez::setFrameAndAnimationTime(&view, QRectF(100, 0, 10, 10), 1.0f);
    // Takes the place of the running animation: 20 - 0.5 x 10 = 15.
    UIViewez::setFrameAlignPoint(&view, QRectF(20, 20, 10, 10), QPointF(0.5, 0.5));
    EXPECT_EQ(view.presentedFrame(), QRectF(15, 15, 10, 10));
    // Past the end of the one-second animation, whose target of x = 100 must not come back.
    clock->advance(2000);
    EXPECT_EQ(view.presentedFrame(), QRectF(15, 15, 10, 10));
}

} // namespace
