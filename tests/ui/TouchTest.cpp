/*
 * Drives mouse events through a shown window and checks which views, controls and gesture
 * recognizers respond to them. Each test builds a small tree under root(), attaches recorders,
 * then plays presses, moves and releases in scene coordinates. Control events gather in the
 * fixture's events list, raw touches in a Pad's seen list, and recognizer results in locals
 * captured by reference. Gesture timing is driven by advancing the manual clock, so durations and
 * speeds are exact numbers and no test has to sleep.
 */
#include "UiFixture.h"

#include "ui/Button.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Touch.h"

using ui::Button;
using ui::Control;
using ui::GestureRecognizer;
using ui::View;

namespace {

class TouchTest : public UiFixture {
protected:
    // Records the control events a control sends, by name.
    QStringList recordEvents(Control* control)
    {
        static const QList<std::pair<int, const char*>> names = {
            {Control::TouchDown, "down"},           {Control::TouchUpInside, "upInside"},
            {Control::TouchUpOutside, "upOutside"}, {Control::TouchCancel, "cancel"},
            {Control::TouchDragExit, "exit"},       {Control::TouchDragEnter, "enter"}};
        // One list takes all six kinds of event, so a test compares their order as well as their
        // presence. Each lambda owns its QString and needs nothing from the loop once it has
        // ended.
        for (const auto& [event, name] : names)
            control->addTarget(event, [this, name = QString::fromLatin1(name)] { events.append(name); });
        return events;
    }

    QStringList events;
};

// Passes touches nowhere and records what it got.
struct Pad : View {
    using View::View;
    // Holds the calls in order without positions. The handlers do not call the base class, so a
    // touch that arrives here is noted and goes no further.
    QStringList seen;
    void touchesBegan(const ui::Touch&) override { seen << "began"; }
    void touchesMoved(const ui::Touch&) override { seen << "moved"; }
    void touchesEnded(const ui::Touch&) override { seen << "ended"; }
    void touchesCancelled(const ui::Touch&) override { seen << "cancelled"; }
};

TEST_F(TouchTest, TappingAButtonSendsItsActionsAndDraggingOffDoesNot)
{
    auto* panel = new View(QRectF(100, 100, 400, 300));
    // In scene coordinates the button covers x 150.5 to 270.5 and y 140.5 to 184.5, the panel's
    // origin added to its own. So (200, 160) is inside, while (200, 300) and (400, 300) are
    // outside.
    auto* button = new Button(QRectF(50.5, 40.5, 120, 44));
    button->setTitle(QStringLiteral("播放"));
    panel->addSubview(button);
    root()->addSubview(panel);
    recordEvents(button);

    press(QPointF(200, 160));
    EXPECT_TRUE(button->isHighlighted());
    release(QPointF(200, 160));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (QStringList{"down", "upInside"}));

    events.clear();
    press(QPointF(200, 160));
    // Leaving the button drops the highlight but not the touch: coming back at y 161 lights it
    // again. What counts at the end is where the finger lifts, hence upOutside after the second
    // exit.
    move(QPointF(200, 300));
    EXPECT_FALSE(button->isHighlighted());
    move(QPointF(200, 161));
    EXPECT_TRUE(button->isHighlighted());
    move(QPointF(400, 300));
    release(QPointF(400, 300));
    EXPECT_EQ(events, (QStringList{"down", "exit", "enter", "exit", "upOutside"}));
}

TEST_F(TouchTest, DisabledOrNonInteractiveControlsLetTheTouchGoOn)
{
    auto* pad = new Pad(QRectF(0, 0, 500, 500));
    auto* button = new Button(QRectF(10, 10, 100, 40));
    pad->addSubview(button);
    root()->addSubview(pad);
    recordEvents(button);

    button->setEnabled(false);
    tap(QPointF(50, 30));
    EXPECT_TRUE(events.isEmpty());
    // The touch falls through to the view behind the disabled button. No "moved" appears because
    // tap() sends just a press and a release.
    EXPECT_EQ(pad->seen, (QStringList{"began", "ended"}));
    EXPECT_EQ(button->state(), Control::Disabled);

    // The button is enabled again so that the pad's switch alone can account for the silence that
    // follows.
    button->setEnabled(true);
    pad->setUserInteractionEnabled(false); // switches off its whole subtree
    pad->seen.clear();
    tap(QPointF(50, 30));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(pad->seen.isEmpty());
}

TEST_F(TouchTest, TapRecognizerCountsTapsAndLeavesControlsTheirOwnTaps)
{
    auto* pad = new Pad(QRectF(0, 0, 400, 400));
    auto* button = new Button(QRectF(300, 300, 80, 80));
    pad->addSubview(button);
    root()->addSubview(pad);
    recordEvents(button);
    auto* single = new ui::TapGestureRecognizer;
    auto* twice = new ui::TapGestureRecognizer;
    twice->setNumberOfTapsRequired(2);
    int singles = 0, doubles = 0;
    QPointF where;
    single->addTarget([&](GestureRecognizer* r) {
        ++singles;
        where = r->locationInView(pad);
    });
    twice->addTarget([&] { ++doubles; });
    // The single tap is watched on the whole pad, the double tap on a 100 x 100 corner of it. The
    // taps at (200, 200) and (340, 340) are outside that corner, so they cannot add to doubles.
    pad->addGestureRecognizer(single);
    auto* inner = new View(QRectF(0, 0, 100, 100));
    pad->addSubview(inner);
    inner->addGestureRecognizer(twice);

    tap(QPointF(200, 200));
    EXPECT_EQ(singles, 1);
    EXPECT_EQ(where, QPointF(200, 200));
    // The recognized tap took the touch from the view.
    EXPECT_EQ(pad->seen, (QStringList{"began", "cancelled"}));

    // A tap that wanders more than 10 points is no tap.
    press(QPointF(200, 200));
    move(QPointF(230, 200));
    release(QPointF(230, 200));
    EXPECT_EQ(singles, 1);

    // This point is inside the button, which is itself inside the pad. The pad's recognizer must
    // stay quiet and the button must get its full down and upInside, not a cancel.
    tap(QPointF(340, 340));
    EXPECT_EQ(singles, 1);
    EXPECT_EQ(events, (QStringList{"down", "upInside"}));

    tap(QPointF(50, 50));
    clock->advance(200);
    tap(QPointF(52, 50));
    EXPECT_EQ(doubles, 1);
    // The pair before is used up, so this tap starts a new count instead of making a second double
    // with the last one. The next comes 400 ms later, against 200 ms for the pair that counted.
    tap(QPointF(50, 50));
    clock->advance(400); // too slow for a second tap
    tap(QPointF(50, 50));
    EXPECT_EQ(doubles, 1);
}

TEST_F(TouchTest, PanReportsTranslationAndVelocityAndCancelsTheTouchedControl)
{
    auto* surface = new View(QRectF(0, 0, 600, 600));
    auto* button = new Button(QRectF(100, 100, 200, 200));
    surface->addSubview(button);
    root()->addSubview(surface);
    recordEvents(button);
    auto* pan = new ui::PanGestureRecognizer;
    QList<GestureRecognizer::State> states;
    QPointF translation;
    pan->addTarget([&](GestureRecognizer* r) {
        states.append(r->state());
        translation = pan->translationInView(surface);
    });
    surface->addGestureRecognizer(pan);

    // The first move is 5 points and reports nothing. The second, 20 points from the press, gives
    // Began and the third gives Changed. Translation counts from the press, not from where the pan
    // began: 200 - 150 = 50 and 190 - 150 = 40.
    press(QPointF(150, 150));
    clock->advance(16);
    move(QPointF(155, 150)); // under the slop
    EXPECT_TRUE(states.isEmpty());
    clock->advance(16);
    move(QPointF(170, 150));
    clock->advance(16);
    move(QPointF(200, 190));
    EXPECT_EQ(translation, QPointF(50, 40));
    // 50 points in three steps of 16 ms, so about 1042 points a second.
    EXPECT_NEAR(pan->velocityInView(surface).x(), 50 / 0.048, 1);
    release(QPointF(200, 190));
    EXPECT_EQ(states,
              (QList<GestureRecognizer::State>{GestureRecognizer::State::Began, GestureRecognizer::State::Changed,
                                               GestureRecognizer::State::Ended}));
    // The finger stays within the button's 100 to 300 range throughout, so the cancel comes from
    // the pan taking over and not from a drag off the button.
    EXPECT_EQ(events, (QStringList{"down", "cancel"}));
}

struct SwipeCase {
    const char* name;
    QPointF to;
    qint64 stepMs;
    int directions;
    bool recognized;
};

// TouchTest is already a ::testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SwipeTest : public TouchTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeTest, RecognizesQuickStrokesInItsDirections)
{
    const SwipeCase& c = GetParam();
    auto* surface = new View(QRectF(0, 0, 800, 700));
    root()->addSubview(surface);
    auto* swipe = new ui::SwipeGestureRecognizer;
    swipe->setDirection(c.directions);
    int hits = 0;
    swipe->addTarget([&] { ++hits; });
    surface->addGestureRecognizer(swipe);
    // Five steps take 80 ms at 16 ms each, and a full second at 200 ms each.
    drag(QPointF(400, 300), c.to, 5, c.stepMs);
    // A stroke counts once, though it is made of five moves and a release.
    EXPECT_EQ(hits, c.recognized ? 1 : 0);
}

using D = ui::SwipeGestureRecognizer::Direction;
// Strokes start at (400, 300), so "right" goes 100 across and 10 down and still passes. "tooShort"
// covers 40 points, and "tooSlanted" goes 70 across but 80 down.
INSTANTIATE_TEST_SUITE_P(Strokes, SwipeTest,
                         ::testing::Values(SwipeCase{"right", {500, 310}, 16, D::Right, true},
                                           SwipeCase{"leftAgainstRight", {300, 300}, 16, D::Right, false},
                                           SwipeCase{"leftOrRight", {300, 300}, 16, D::Left | D::Right, true},
                                           SwipeCase{"up", {400, 200}, 16, D::Up, true},
                                           SwipeCase{"tooSlow", {500, 300}, 200, D::Right, false},
                                           SwipeCase{"tooShort", {440, 300}, 16, D::Right, false},
                                           SwipeCase{"tooSlanted", {470, 380}, 16, D::Right, false}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(TouchTest, LongPressBeginsAfterItsTimeUnlessTheFingerMoves)
{
    auto* pad = new Pad(QRectF(0, 0, 400, 400));
    root()->addSubview(pad);
    auto* hold = new ui::LongPressGestureRecognizer;
    QList<GestureRecognizer::State> states;
    hold->addTarget([&](GestureRecognizer* r) { states.append(r->state()); });
    pad->addGestureRecognizer(hold);

    press(QPointF(100, 100));
    // Stops one millisecond short, so the next step pins the limit at 500 ms. No mouse event comes
    // in between: the press begins from the clock alone.
    clock->advance(499);
    EXPECT_TRUE(states.isEmpty());
    clock->advance(1);
    EXPECT_EQ(states, QList<GestureRecognizer::State>{GestureRecognizer::State::Began});
    EXPECT_EQ(pad->seen, (QStringList{"began", "cancelled"}));
    move(QPointF(150, 100));
    release(QPointF(150, 100));
    // Once begun, the hold survives a 50-point move, which is reported as a state between Began
    // and Ended.
    EXPECT_EQ(states.size(), 3);
    EXPECT_EQ(states.last(), GestureRecognizer::State::Ended);

    states.clear();
    press(QPointF(100, 100));
    // The same kind of move before the time is up ends the attempt for good: neither the long wait
    // nor the release reports anything.
    move(QPointF(120, 100));
    clock->advance(1000);
    release(QPointF(120, 100));
    EXPECT_TRUE(states.isEmpty());
}

} // namespace
