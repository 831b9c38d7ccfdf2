/*
 * Drives a sleep timer on a manual clock, first the shared countdown object alone and then the
 * panel whose dial and button work on that same object. What a tap or a drag on the dial sets is
 * read back from timer(), and a length given to timer() beforehand is what a newly opened panel
 * starts from. Time passes through clock->advance(), so half an hour costs no waiting. The dial
 * tests store the tip's flag before they open the panel, so that no tip lies over it.
 */
#include "ShellFixture.h"

#include "playback/musicplayengine.h"
#include "screens/shell/MXRounderView.h"
#include "screens/shell/MXSleepTimerController.h"
#include "screens/shell/SleepTimerManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

#include <cmath>

namespace {

// dial is borrowed from the panel and is of use only while that panel lives. openPanel() has to
// run before onDial() and shown(), which read dial and panel unchecked.
class SleepTimer : public ShellFixture {
protected:
    void TearDown() override
    {
        // The panel goes first, while the timer it shows and the window its view hangs in are
        // still there. The observer is registered under this fixture and its block refers to a
        // test's local counter, so it must not stay for the next test. The base fixture, which
        // drops the home, comes last.
        panel.reset();
        SleepTimerManager::reset();
        musicplayengine::destroySingleton();
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        ShellFixture::TearDown();
    }
    std::shared_ptr<SleepTimerManager> timer() const { return SleepTimerManager::timerManager(); }
    // A second call replaces the panel: the new one is built before the old one is destroyed, and
    // dial is then fetched again because the old pointer went with its panel.
    void openPanel()
    {
        panel = std::make_unique<MXSleepTimerController>();
        panel->view()->setFrame(root()->bounds());
        root()->addSubview(panel->view());
        clock->advance(400);
        dial = panel->rounderView();
    }
    // A point on the dial at a clock angle (0 at 12 o'clock, clockwise), r points out.
    QPointF onDial(double angle, double r = 120) const
    {
        // The dial's middle is (134.5, 134.5) and y grows downwards, hence the minus before the
        // cosine: angle 0 gives (134.5, 14.5) at the top, a quarter turn (254.5, 134.5) at the
        // right.
        const QPointF local(134.5 + r * std::sin(angle), 134.5 - r * std::cos(angle));
        return dial->convertPoint(local, nullptr);
    }
    QString shown() const { return panel->timeLabel()->text(); }

    std::unique_ptr<MXSleepTimerController> panel;
    MXRounderView* dial = nullptr;
};

} // namespace

TEST_F(SleepTimer, CountdownShowsTheFullLengthThenFiresOnce)
{
    int fired = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("sleeptimerfire_notification"), this, [&](const QString&, const QVariantMap&) { ++fired; });
    timer()->setTimeInterval(1800);
    timer()->startCountDown();
    clock->advance(1);
    // The countdown runs one second longer than its length. After 1 ms 1800.999 s are left, and
    // the text drops the fraction, so it starts at 30:00 and not at 29:59.
    EXPECT_EQ(timer()->leftTimeWithStr(), "30:00");
    timer()->startCountDown(); // ignored: the target stays
    // 1800 s would leave the added second still running; 1801 s pass the end.
    clock->advance(1801 * 1000);
    EXPECT_FALSE(timer()->isCountDowning());
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer()->leftTime(), 0);
}

TEST_F(SleepTimer, LeftTimeTextAndRestartOnANewLength)
{
    // Hours are written once there are some: 3661 s is 1 h, 1 min and 1 s in three groups, while
    // 59.9 s has two groups and is cut, not rounded to 01:00.
    for (const auto& [seconds, text] : {std::pair{3661.0, "01:01:01"}, {59.9, "00:59"}, {0.0, "00:00"}, {7200.0, "02:00:00"}})
        EXPECT_EQ(SleepTimerManager::formatLeftTime(seconds), text) << seconds;
    timer()->setTimeInterval(200);
    timer()->startCountDown();
    clock->advance(101 * 1000);
    timer()->setTimeInterval(600);
    // The new length starts afresh: 600 s and the added second, whatever was left of the 200 s.
    EXPECT_NEAR(timer()->leftTime(), 601, 0.01);
    timer()->stopCountDown();
    timer()->stopCountDown();
    EXPECT_FALSE(timer()->isCountDowning());
}

TEST_F(SleepTimer, DialTakesTouchesOnTheRingOnly)
{
    ConfigProtocol::setFirstSleepTimerTipHasShown();
    openPanel();
    // Points are in the dial's own coordinates. 50 off the middle is inside the ring and refused;
    // (2, 2) is some 187 from the middle and still taken, so the outer limit is the dial's square;
    // (-1, 2) is outside it.
    EXPECT_FALSE(panel->isTouchBeganFine(QPointF(134.5 + 50, 134.5)));
    EXPECT_TRUE(panel->isTouchBeganFine(QPointF(2, 2)));
    EXPECT_FALSE(panel->isTouchBeganFine(QPointF(-1, 2)));
    struct Case {
        double angle;
        const char* text;
    };
    // A hair past the hour marks: the window's pixels round the finger's place.
    for (const Case& c : {Case{M_PI / 2, "00:15:00"}, Case{3 * M_PI / 2, "00:45:00"}, Case{M_PI, "00:30:00"}}) {
        // An hour is one turn, so a quarter turn is 15 minutes. The extra 0.01 radian is about 0.1
        // minute, lost in the cut to whole minutes. The last case leaves its 30 minutes in the
        // timer for the check below.
        tap(onDial(c.angle + 0.01));
        EXPECT_EQ(shown(), c.text) << c.angle;
    }
    EXPECT_EQ(timer()->timerInterval(), 1800);
    panel->slideRoundTimer(float(2 * M_PI * 44.9 / 60));
    EXPECT_EQ(shown(), "00:44:00");
    EXPECT_EQ(timer()->timerInterval(), 2640);
}

// The countdown is a label of the dial's middle that keeps a label's own (left) alignment, its
// digits starting at the label's left edge; only the unit caption under it is centred.
TEST_F(SleepTimer, TheCountdownKeepsTheLabelsAlignmentAndTheCaptionIsCentred)
{
    ConfigProtocol::setFirstSleepTimerTipHasShown();
    openPanel();
    ui::Label* countdown = panel->timeLabel();
    EXPECT_EQ(countdown->textAlignment(), ui::Label(QRectF()).textAlignment());
    EXPECT_EQ(countdown->frame(), QRectF(134.5 - 80, 134.5 - 20, 160, 40));
    ui::Label* caption = nullptr;
    for (ui::View* v : dial->subviews())
        if (auto* label = qobject_cast<ui::Label*>(v); label && label->text().startsWith(QStringLiteral("时")))
            caption = label;
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->textAlignment(), Qt::AlignHCenter);
    render("sleep_timer_countdown");
}

TEST_F(SleepTimer, DraggingRoundTheRingCountsTurnsUpToTwo)
{
    ConfigProtocol::setFirstSleepTimerTipHasShown();
    openPanel();
    press(onDial(0.05));
    // A place on the ring looks the same on each turn, so turns can be told only from the small
    // steps between, here about 0.16 radian. The end is 0.05 short of one and a half turns: 89.5
    // minutes, cut to 89.
    for (int i = 1; i <= 60; ++i) // one and a half turns, clockwise
        move(onDial(0.05 + i * (3 * M_PI - 0.1) / 60));
    release(onDial(3 * M_PI - 0.05));
    EXPECT_EQ(shown(), "01:29:00");
    render("sleep_timer_panel");
    press(onDial(M_PI + 0.05));
    // One turn more from 90 minutes would make 150; the dial holds at 120.
    for (int i = 1; i <= 80; ++i) // on past two turns: the dial stops there
        move(onDial(M_PI + 0.05 + i * (2 * M_PI) / 80));
    release(onDial(3 * M_PI + 0.05));
    EXPECT_EQ(shown(), "02:00:00");
    window->renderImage(); // the colours are those of the last drawing
    EXPECT_EQ(dial->fontColor(), QColor("#67c4e8"));
}

// The first-use tip dims the whole panel evenly, and its words stand inside the panel, clear of
// the arrow's drawn pixels.
TEST_F(SleepTimer, TheTipCoversThePanelAndItsWordsKeepOffTheArrow)
{
    openPanel();
    ui::View* layer = panel->tipLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->frame(), panel->backgroundView()->bounds());
    ui::ImageView* arrow = nullptr;
    ui::Label* words = nullptr;
    for (ui::View* child : layer->subviews()) {
        arrow = arrow ? arrow : dynamic_cast<ui::ImageView*>(child);
        words = words ? words : dynamic_cast<ui::Label*>(child);
    }
    ASSERT_TRUE(arrow && words);
    ASSERT_EQ(words->text(), QStringLiteral("滑动圆圈可调整时间"));
    const QImage arrowDrawn = ui::Renderer::render(arrow);
    const QImage wordsDrawn = ui::Renderer::render(words);
    const qreal scale = wordsDrawn.devicePixelRatio();
    int inked = 0, outside = 0, overArrow = 0;
    for (int x = 0; x < wordsDrawn.width(); ++x)
        for (int y = 0; y < wordsDrawn.height(); ++y) {
            if (qAlpha(wordsDrawn.pixel(x, y)) == 0)
                continue;
            ++inked;
            // Each drawn pixel of the words is taken back to points of the layer and from there to
            // a pixel of the arrow's drawing. The two frames may overlap, as long as the drawn
            // pixels do not.
            const QPointF at = words->frame().topLeft() + QPointF(x, y) / scale;
            if (!layer->bounds().contains(at))
                ++outside;
            const QPoint onArrow = ((at - arrow->frame().topLeft()) * arrowDrawn.devicePixelRatio()).toPoint();
            if (arrowDrawn.rect().contains(onArrow) && qAlpha(arrowDrawn.pixel(onArrow)) != 0)
                ++overArrow;
        }
    // Words that drew nothing would pass the two checks below for no reason.
    EXPECT_GT(inked, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(overArrow, 0);
    render(QStringLiteral("sleep_timer_tip"));
}

TEST_F(SleepTimer, StartPauseAndTheTickFollowTheTimer)
{
    timer()->setTimeInterval(600);
    openPanel();
    EXPECT_NE(panel->tipLayer(), nullptr) << "first opening shows the tip";
    EXPECT_TRUE(ConfigProtocol::hasSleepTimerTipShown());
    // The button's pictures carry its words: nothing is drawn beside them, within its insets.
    const auto drawnBesideThePicture = [&] {
        const QImage drawn = ui::Renderer::render(panel->startOrPauseButton());
        const qreal scale = drawn.devicePixelRatio();
        for (int x = int(179 * scale); x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (qAlpha(drawn.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    EXPECT_FALSE(drawnBesideThePicture()) << "start";
    tap(panel->startOrPauseButton()->convertPoint(QPointF(90, 30), nullptr));
    EXPECT_FALSE(panel->isButtonStart());
    EXPECT_FALSE(drawnBesideThePicture()) << "pause";
    EXPECT_TRUE(timer()->isCountDowning());
    clock->advance(100 * 1000);
    // 600 s and the added second, less 100 s: 501 s, or 8 min 21 s.
    EXPECT_EQ(shown(), "00:08:21");
    tap(panel->startOrPauseButton()->convertPoint(QPointF(90, 30), nullptr));
    EXPECT_TRUE(panel->isButtonStart());
    EXPECT_FALSE(timer()->isCountDowning());
    EXPECT_NEAR(timer()->timerInterval(), 501, 0.01);
    // Reopened while counting: the pause look at once, and the tick sees the end.
    timer()->setTimeInterval(5);
    timer()->startCountDown();
    openPanel();
    EXPECT_FALSE(panel->isButtonStart());
    // Five seconds and the added one end at 6 s, so 7 s leave room for the tick that notices it.
    clock->advance(7000);
    EXPECT_TRUE(panel->isButtonStart());
    EXPECT_FALSE(panel->isTicking());
}
