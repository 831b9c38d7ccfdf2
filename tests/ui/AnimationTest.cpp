/*
 * Runs view animations against a clock the tests move by hand, so each intermediate value is
 * checked at a known moment. A test puts a view under the fixture's root, changes it inside an
 * animate block, advances the clock and compares the value set with the value on screen. Durations
 * and delays are in seconds while the clock counts milliseconds. Completions are expected only
 * from a clock advance, so even a zero-length animation needs advance(0) before its callback is
 * counted.
 */
#include "UiFixture.h"

#include "ui/Animation.h"

using ui::Animation;
using ui::View;

namespace {

class AnimationTest : public UiFixture {};

TEST_F(AnimationTest, FrameMovesWithTheClockAndTheCompletionRunsOnce)
{
    auto* view = new View(QRectF(0, 0, 100, 100));
    root()->addSubview(view);
    int calls = 0;
    bool finished = false;
    Animation::animate(
        0.3, 0.0, Animation::Curve::Linear, [&] { view->setFrame(QRectF(300, 0, 100, 100)); },
        [&](bool done) {
            ++calls;
            finished = done;
        });

    // The model takes the new value at once; the screen follows the clock.
    EXPECT_EQ(view->frame(), QRectF(300, 0, 100, 100));
    EXPECT_EQ(view->presentedFrame().x(), 0);
    // Half of the 300 ms over 300 points puts x at 150; a last frame at 144 ms gives 144. The
    // check accepts 142 to 150, so lagging passes but running ahead fails.
    clock->advance(150);
    // The screen moves in frames of 16 ms, so it may trail the clock by one frame.
    EXPECT_NEAR(view->presentedFrame().x(), 150 - 8, 8);
    EXPECT_EQ(calls, 0);
    clock->advance(150);
    EXPECT_EQ(view->presentedFrame(), QRectF(300, 0, 100, 100));
    EXPECT_EQ(view->pos(), QPointF(300, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished);
    // Running well past the end shows that no later tick repeats the completion.
    clock->advance(1000);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationTest, DelayHoldsTheOldValueUntilItsTime)
{
    auto* view = new View(QRectF(0, 0, 10, 10));
    root()->addSubview(view);
    Animation::animate(0.2, 0.5, Animation::Curve::Linear, [&] { view->setAlpha(0); });
    // 400 ms is still inside the 500 ms delay.
    clock->advance(400);
    EXPECT_DOUBLE_EQ(view->opacity(), 1.0);
    // At 600 ms the 200 ms fade is half done, so opacity is 0.5, or up to 0.58 when one 16 ms
    // frame behind.
    clock->advance(200);
    EXPECT_NEAR(view->opacity(), 0.5 + 0.04, 0.04);
    clock->advance(100);
    EXPECT_DOUBLE_EQ(view->opacity(), 0.0);
}

TEST_F(AnimationTest, ReplacedOrCutShortAnimationsCompleteUnfinishedExactlyOnce)
{
    auto* view = new View(QRectF(0, 0, 10, 10));
    root()->addSubview(view);
    QList<bool> first, second, third;
    Animation::animate(
        1.0, [&] { view->setAlpha(0); }, [&](bool f) { first.append(f); });
    clock->advance(100);
    Animation::animate(
        1.0, [&] { view->setAlpha(0.5); }, [&](bool f) { second.append(f); });
    // No time passes here; the tick only delivers the completion of the animation just replaced.
    clock->advance(0);
    EXPECT_EQ(first, QList<bool>{false});
    EXPECT_TRUE(second.isEmpty());

    // A plain set ends the running animation where the new value is.
    view->setAlpha(1.0);
    EXPECT_DOUBLE_EQ(view->opacity(), 1.0);
    clock->advance(0);
    EXPECT_EQ(second, QList<bool>{false});

    // A view deleted mid-way ends its animations; the completion still runs once, later.
    Animation::animate(
        1.0, [&] { view->setFrame(QRectF(50, 50, 10, 10)); }, [&](bool f) { third.append(f); });
    delete view;
    // Deleting the view must not call the completion from within the delete; it waits for the next
    // tick.
    EXPECT_TRUE(third.isEmpty());
    clock->advance(2000);
    EXPECT_EQ(third, QList<bool>{false});
    EXPECT_EQ(first.size(), 1);
}

TEST_F(AnimationTest, ZeroDurationAppliesAtOnceAndCompletesOnTheNextTick)
{
    auto* view = new View(QRectF(0, 0, 10, 10));
    root()->addSubview(view);
    int calls = 0;
    // A finished completion adds 1 and an unfinished one 100, so the total checks both the count
    // and the flag.
    Animation::animate(
        0, [&] { view->setFrame(QRectF(5, 5, 10, 10)); }, [&](bool f) { calls += f ? 1 : 100; });
    EXPECT_EQ(view->presentedFrame(), QRectF(5, 5, 10, 10));
    EXPECT_EQ(calls, 0);
    clock->advance(0);
    EXPECT_EQ(calls, 1);

    // A block that changes nothing still completes, finished.
    Animation::animate(
        0.5, [] {}, [&](bool f) { calls += f ? 1 : 100; });
    clock->advance(0);
    EXPECT_EQ(calls, 2);
}

TEST_F(AnimationTest, PulseScalesAboutTheCentreAndResizingAnimatesSubviews)
{
    auto* button = new View(QRectF(100, 100, 40, 40));
    root()->addSubview(button);
    button->setAffineTransform(QTransform::fromScale(1, 1));
    Animation::animate(0.3, [&] { button->setAffineTransform(QTransform::fromScale(1.6, 1.6)); });
    clock->advance(300);
    // The centre stays put; the scaled square reaches 12 points further out on each side.
    const QRectF onScreen = button->sceneBoundingRect();
    EXPECT_NEAR(onScreen.center().x(), 120, 0.01);
    EXPECT_NEAR(onScreen.width(), 64, 0.01);
    EXPECT_EQ(button->frame(), QRectF(100, 100, 40, 40));

    auto* panel = new View(QRectF(0, 0, 100, 100));
    auto* bar = new View(QRectF(0, 90, 100, 10));
    // The bar absorbs the panel's extra width and height in its width and top margin: 100 more
    // each way turns (0, 90, 100, 10) into (0, 190, 200, 10).
    bar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    panel->addSubview(bar);
    root()->addSubview(panel);
    Animation::animate(0.2, 0.0, Animation::Curve::Linear, [&] { panel->setFrame(QRectF(0, 0, 200, 200)); });
    clock->advance(100);
    // The block never touches the bar, yet it animates with the panel: halfway from 90 to 190 is
    // 140, less up to 8 points for one frame.
    EXPECT_NEAR(bar->presentedFrame().y(), 140 - 4, 4);
    EXPECT_EQ(bar->frame(), QRectF(0, 190, 200, 10));
    clock->advance(100);
    EXPECT_EQ(bar->presentedFrame(), QRectF(0, 190, 200, 10));
}

TEST_F(AnimationTest, BackgroundColourFadesInAndWithoutAnimationIsImmediate)
{
    auto* view = new View(QRectF(0, 0, 10, 10));
    root()->addSubview(view);
    Animation::animate(0.2, [&] {
        view->setBackgroundColor(Qt::red);
        Animation::performWithoutAnimation([&] { view->setAlpha(0.3); });
    });
    // The clock has not moved yet, so the nested change skipped the surrounding 0.2 s animation.
    EXPECT_DOUBLE_EQ(view->opacity(), 0.3);
    clock->advance(200);
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::red));
}

} // namespace
