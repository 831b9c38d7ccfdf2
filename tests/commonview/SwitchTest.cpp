/*
 * Drives an on/off switch through taps, drags and cancelled touches, and watches the state, the
 * knob's place and the number of change events. The fixture puts the switch at (100, 100) in the
 * window, so window x 100 is the switch's own x 0. The knob is 22 wide in a track of 62 and
 * travels from 0 (off) to 40 (on), with the middle at 20. Animations advance with the test's
 * clock, 250 ms for a full move.
 */
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/MXUISwitch.h"
#include "ui/ImageView.h"

#include <QPainterPath>

namespace {

class OfflineSwitch : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        sw = MXUISwitch::MakeSwitchWithOffLine(); // (100, 100, 62, 22)
        root()->addSubview(sw);
        sw->addTarget(ui::Control::ValueChanged, [this] { ++events; });
    }
    // The frame holds the end value as soon as a move starts; presentedFrame tells where the knob
    // is drawn meanwhile.
    qreal knobX() const { return sw->centerImageView()->frame().x(); }
    // Subviews bottom to top, tracks only.
    bool onTrackAbove() const
    {
        return sw->subviews().indexOf(sw->onImageView()) > sw->subviews().indexOf(sw->offImageView());
    }

    MXUISwitch* sw = nullptr;
    int events = 0;
};

TEST_F(OfflineSwitch, StartsOnAsAPillWithTheKnobAtTheRightAndNoEvent)
{
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(sw->frame(), QRectF(100, 100, 62, 22));
    EXPECT_EQ(sw->centerImageView()->frame(), QRectF(40, 0, 22, 22));
    EXPECT_EQ(sw->onImageView()->frame(), QRectF(0, 0, 62, 22));
    EXPECT_EQ(sw->offImageView()->frame().x(), 40);
    EXPECT_TRUE(onTrackAbove());
    EXPECT_EQ(sw->subviews().last(), sw->maskImageView());
    EXPECT_TRUE(sw->clipsToBounds());
    // The left cap is centred on (11, 11). This corner point is about 14.8 away, outside the
    // radius of 11, while (11, 1) is 10 away and inside.
    EXPECT_FALSE(sw->shape().contains(QPointF(0.5, 0.5))) << "corner radius 11 cuts the corners";
    EXPECT_TRUE(sw->shape().contains(QPointF(11, 1)));
    for (const QImage& image : {sw->onImage(), sw->offImage(), sw->centerImage(), sw->maskImage()})
        EXPECT_FALSE(image.isNull());
    renderWidget(sw);
}

TEST_F(OfflineSwitch, ATapTogglesWithAnAnimationAndOneEvent)
{
    // Local x is 30, left of the knob, so a tap on the bare track toggles too.
    tap(QPointF(130, 111));
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(events, 1);
    EXPECT_EQ(knobX(), 0);
    EXPECT_EQ(sw->centerImageView()->presentedFrame().x(), 40) << "moves over 0.25 s";
    EXPECT_FALSE(onTrackAbove());
    // The on track's right edge keeps to the knob's right edge: knob 0 + 22 - 62 = -40, and knob
    // 40 gives 0.
    EXPECT_EQ(sw->onImageView()->frame().x(), 22 - 62);
    clock->advance(250);
    EXPECT_EQ(sw->centerImageView()->presentedFrame().x(), 0);
    renderWidget(sw);
    tap(QPointF(130, 111));
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(events, 2);
}

TEST_F(OfflineSwitch, DragsSnapToTheNearerEndAndSendOnlyForAChange)
{
    sw->setOn(false, false);
    EXPECT_EQ(events, 0) << "setOn sends nothing";
    const struct {
        qreal toX;
        bool on;
        int events;
        qreal knobWhileHeld;
    } cases[] = {
        {135, true, 1, 24}, // past the middle: on
        {92, false, 2, 0},  // back the other way, far beyond the left end: the knob stops at 0
        {105, false, 2, 0}, // from the left end a little: stays off
        {400, true, 3, 40}, // far beyond the right end: the knob stops at 40
    };
    qreal knob = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toX);
        // Grabs the knob at its centre, so its travel equals the finger's. From off, 111 to 135
        // moves it to 24, past 20; from on, 151 to 92 would give -19 and is held at 0.
        const QPointF from(100 + knob + 11, 111);
        drag(from, QPointF(c.toX, 111), 10, 16, false);
        EXPECT_NEAR(knobX(), c.knobWhileHeld, 0.01);
        release(QPointF(c.toX, 111));
        EXPECT_EQ(sw->isOn(), c.on);
        EXPECT_EQ(events, c.events);
        // Lets the snap finish before the next case grabs the knob at its resting place.
        clock->advance(250);
        knob = knobX();
        EXPECT_EQ(knob, c.on ? 40 : 0);
    }
}

TEST_F(OfflineSwitch, ACancelledTouchSettlesByTheKnob)
{
    // The finger goes 31 to the left: 40 - 31 = 9.
    drag(QPointF(151, 111), QPointF(120, 111), 5, 16, false); // knob at 9: left of the middle
    window->viewScene()->touchCancel();
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(events, 1);
    clock->advance(250);
    press(QPointF(111, 111)); // a cancelled touch that never moved, knob at the left end
    window->viewScene()->touchCancel();
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(events, 1);
    // The third argument asks for an event, yet none comes without a change of state.
    sw->setOn(false, true, true); // the current state: nothing sent
    EXPECT_EQ(events, 1);
}

} // namespace
