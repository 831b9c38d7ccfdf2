/*
 * Drives a scroll view with simulated touches and wheel events, then checks the offset it reaches
 * and the delegate calls it makes. The fixture's clock is advanced by hand, so glides,
 * spring-backs and animations are checked at chosen moments. A drag told to keep the finger down
 * needs a later release, and resting the clock between the two keeps a fling from following. The
 * wheel tests reuse the same setup and nest a horizontal strip in the view to see which of the two
 * moves.
 */
#include "UiFixture.h"

#include "ui/Button.h"
#include "ui/ScrollView.h"

using ui::ScrollView;
using ui::View;

namespace {

// Lists the delegate calls in order but only counts the scroll callbacks, so a test can compare
// the whole list without knowing how many moves a gesture made.
struct Recorder : ui::ScrollViewDelegate {
    QStringList calls;
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView*) override { calls << "beginDrag"; }
    void scrollViewDidEndDragging(ScrollView*, bool decelerate) override
    {
        calls << (decelerate ? "endDrag+decelerate" : "endDrag");
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override { calls << "beginDecelerating"; }
    void scrollViewDidEndDecelerating(ScrollView*) override { calls << "endDecelerating"; }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { calls << "endAnimation"; }
};

class ScrollViewTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // Content of 1200 in a frame of 300 leaves vertical offsets from 0 to 900, and none
        // sideways, since both are 400 wide.
        scroll = new ScrollView(QRectF(100, 100, 400, 300));
        scroll->setContentSize(QSizeF(400, 1200));
        scroll->setDelegate(&recorder);
        root()->addSubview(scroll);
    }

    ScrollView* scroll = nullptr;
    Recorder recorder;
};

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFingerAndASlowReleaseStops)
{
    auto* button = new ui::Button(QRectF(0, 450, 400, 50));
    scroll->addSubview(button);
    int taps = 0;
    button->addTarget(ui::Control::TouchUpInside, [&] { ++taps; });

    // The final false leaves the finger down, so the state can be checked mid-drag. The finger
    // rises by 200 and the offset grows by 200, which puts the button at 100 + 450 - 200 = 350 in
    // the window.
    drag(QPointF(300, 350), QPointF(300, 150), 10, 16, false);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 200));
    // The button now sits where the finger was dragged to, in window terms.
    EXPECT_EQ(button->convertPoint(QPointF(0, 0), nullptr), QPointF(100, 350));
    clock->advance(500); // rest before lifting: no fling
    release(QPointF(300, 150));
    EXPECT_EQ(recorder.calls, (QStringList{"beginDrag", "endDrag"}));
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_GT(recorder.scrolls, 5);

    // The button, now under the finger, still takes a tap.
    tap(QPointF(200, 370));
    EXPECT_EQ(taps, 1);
}

TEST_F(ScrollViewTest, AFlickDeceleratesToRestOnTheClock)
{
    // Without the final false the finger lifts while still moving, and that starts the glide.
    drag(QPointF(300, 350), QPointF(300, 250), 5, 16);
    const QPointF released = scroll->contentOffset();
    EXPECT_TRUE(scroll->isDecelerating());
    clock->advance(100);
    EXPECT_GT(scroll->contentOffset().y(), released.y());
    clock->advance(5000);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder.calls, (QStringList{"beginDrag", "endDrag+decelerate", "beginDecelerating", "endDecelerating"}));
    EXPECT_GT(scroll->contentOffset().y(), released.y() + 100);
    EXPECT_LE(scroll->contentOffset().y(), scroll->maximumContentOffset().y());
}

TEST_F(ScrollViewTest, PullingPastTheTopStretchesAtHalfSpeedAndSpringsBack)
{
    // The finger goes down by 200 from offset 0, and past the edge only half of that counts, hence
    // -100.
    drag(QPointF(300, 150), QPointF(300, 350), 10, 16, false);
    EXPECT_NEAR(scroll->contentOffset().y(), -100, 0.5);
    clock->advance(500);
    release(QPointF(300, 350));
    // The rest before the release rules out a fling, so this deceleration is the spring-back
    // alone.
    EXPECT_TRUE(scroll->isDecelerating());
    clock->advance(400);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("endDecelerating"));

    // Without bouncing the content stops at its end.
    scroll->setBounces(false);
    drag(QPointF(300, 150), QPointF(300, 350), 10, 16, false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    release(QPointF(300, 350));
}

TEST_F(ScrollViewTest, InsetsWidenTheRangeAndAnimatedOffsetsReportTheirEnd)
{
    scroll->setContentInset(ui::EdgeInsets{20, 0, 50, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), QPointF(0, -20));
    EXPECT_EQ(scroll->maximumContentOffset(), QPointF(0, 1200 + 50 - 300));

    scroll->setContentOffset(QPointF(0, 600), true);
    // The animation is still under way after 150 ms and must be over at 350.
    clock->advance(150);
    EXPECT_GT(scroll->contentOffset().y(), 0);
    EXPECT_LT(scroll->contentOffset().y(), 600);
    clock->advance(200);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 600));
    EXPECT_EQ(recorder.calls, QStringList{"endAnimation"});

    // Scrolls no further than needed: the rectangle ends at 1100, so 1100 - 300 = 800 brings its
    // bottom edge into view. The bottom inset is not added.
    scroll->scrollRectToVisible(QRectF(0, 1000, 10, 100), false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 800));
    // This rectangle lies above the visible part, so its top edge sets the offset.
    scroll->scrollRectToVisible(QRectF(0, 100, 10, 10), false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotScrollUnlessAskedToBounce)
{
    scroll->setContentSize(QSizeF(400, 200));
    drag(QPointF(300, 350), QPointF(300, 150), 10, 16, false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    release(QPointF(300, 150));

    scroll->setAlwaysBounceVertical(true);
    drag(QPointF(300, 350), QPointF(300, 150), 10, 16, false);
    // All of this drag is past the range, so the offset follows the finger by less than its 200.
    EXPECT_LT(scroll->contentOffset().y(), 200);
    EXPECT_GT(scroll->contentOffset().y(), 0);
    release(QPointF(300, 150));
    clock->advance(1000);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));

    // Bouncing is still switched on here, so this shows that disabling scrolling overrides it.
    scroll->setScrollEnabled(false);
    drag(QPointF(300, 350), QPointF(300, 150));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

// The desktop's wheel and touchpad, sent to the window as the windowing system sends them.
class WheelTest : public ScrollViewTest {
protected:
    // Sends one wheel event at a scene position; it is handled before the call returns. An event
    // with pixels poses as a touchpad in mid-scroll, one without as a plain wheel that has no
    // phases.
    void wheel(const QPointF& scenePos, QPoint angle, QPoint pixels = {})
    {
        const QPointF at = window->mapFromScene(scenePos);
        QWheelEvent event(at, window->viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          pixels.isNull() ? Qt::NoScrollPhase : Qt::ScrollUpdate, false);
        QApplication::sendEvent(window->viewport(), &event);
    }
    // A horizontal strip on the scroll view, as the home page lays its tiles.
    ScrollView* addStrip()
    {
        auto* strip = new ScrollView(QRectF(0, 100, 400, 100));
        strip->setContentSize(QSizeF(1600, 100));
        strip->setDelegate(&stripRecorder);
        scroll->addSubview(strip);
        return strip;
    }
    // The distance one notch of 120 should scroll, taken from the platform's setting: 3 lines make
    // 60 points.
    const qreal notch = QApplication::wheelScrollLines() * 20.0;
    Recorder stripRecorder;
};

TEST_F(WheelTest, WheelNotchesAndTouchpadPixelsScrollWithinTheContent)
{
    wheel(QPointF(300, 250), QPoint(0, -120));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, notch));
    // A notch counts as a complete drag without a glide, so no clock has to run.
    EXPECT_EQ(recorder.calls, (QStringList{"beginDrag", "endDrag"}));
    wheel(QPointF(300, 250), QPoint(0, 60)); // half a notch of a fine wheel
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, notch / 2));
    wheel(QPointF(300, 250), QPoint(0, -40), QPoint(0, -35)); // the touchpad's pixels win
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, notch / 2 + 35));

    // Far more notches than the range holds (at 60 points each, 2400 against 900): the wheel stops
    // at the edge and does not stretch past it.
    for (int i = 0; i < 40; ++i)
        wheel(QPointF(300, 250), QPoint(0, -120));
    EXPECT_EQ(scroll->contentOffset(), scroll->maximumContentOffset());
    for (int i = 0; i < 40; ++i)
        wheel(QPointF(300, 250), QPoint(0, 120));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_FALSE(scroll->isDragging());

    // Outside the scroll view the wheel moves nothing.
    wheel(QPointF(700, 250), QPoint(0, -120));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

TEST_F(WheelTest, AHorizontalStripTakesSidewaysMovesAndLeavesVerticalOnesToThePage)
{
    ScrollView* strip = addStrip();
    const QPointF onStrip(300, 250);

    // The strip is as high as its content, so it has no use for a vertical move and the page takes
    // it.
    wheel(onStrip, QPoint(0, -120));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, notch));
    EXPECT_EQ(strip->contentOffset(), QPointF(0, 0));
    // The page has moved up by one notch and the strip with it, so the pointer follows to stay on
    // the strip.
    wheel(onStrip - QPointF(0, notch), QPoint(-120, 0));
    EXPECT_EQ(strip->contentOffset(), QPointF(notch, 0));
    wheel(onStrip - QPointF(0, notch), QPoint(), QPoint(-50, 0));
    EXPECT_EQ(strip->contentOffset(), QPointF(notch + 50, 0));
    // Puts the strip back under onStrip for the drags below.
    scroll->setContentOffset(QPointF(0, 0));

    // A vertical drag that starts on the strip moves the page; a sideways one the strip.
    drag(onStrip, onStrip - QPointF(0, 100), 10, 16, false);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 100));
    EXPECT_EQ(strip->contentOffset(), QPointF(notch + 50, 0));
    clock->advance(500);
    release(onStrip - QPointF(0, 100));
    scroll->setContentOffset(QPointF(0, 0));
    // The strip already stands at notch + 50, and 100 more to the left gives notch + 150.
    drag(onStrip, onStrip - QPointF(100, 0), 10, 16, false);
    EXPECT_EQ(strip->contentOffset(), QPointF(notch + 150, 0));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    clock->advance(500);
    release(onStrip - QPointF(100, 0));

    // With nothing around it that scrolls vertically, the strip takes the plain wheel.
    scroll->setContentSize(QSizeF(400, 300));
    strip->setContentOffset(QPointF(0, 0));
    wheel(onStrip, QPoint(0, -120));
    EXPECT_EQ(strip->contentOffset(), QPointF(notch, 0));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

} // namespace
