/*
 * Builds the sleep timer panel and keeps the dial's angle, the time label and the shared
 * SleepTimerManager in step. A finger on the ring goes through dialTouch(), which turns positions
 * into a running total of turns, then through applyTotal() and slideRoundTimer(), which cuts it to
 * whole minutes and stores the length. During a countdown tickTock() reads the time left from the
 * manager every second, so the panel counts nothing itself and can be built anew while the timer
 * runs.
 */
#include "screens/shell/MXSleepTimerController.h"

#include "foundation/UIFontMXFont.h"
#include "screens/shell/MXRounderView.h"
#include "screens/shell/SettingPanelParts.h"
#include "screens/shell/SleepTimerManager.h"
#include "settings/ConfigProtocol.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = float(2 * M_PI);
constexpr float kFourPi = float(4 * M_PI);

const auto hex = SettingPanelParts::hex;

ui::Label* makeLabel(const QRectF& frame, const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new ui::Label(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

} // namespace

MXSleepTimerController::MXSleepTimerController()
{
    view()->setUserInteractionEnabled(true);
}

MXSleepTimerController::~MXSleepTimerController()
{
    removeTip();
    // The scheduled tick calls back into this object, so it is cancelled before the object goes.
    stopTick();
}

void MXSleepTimerController::viewDidLoad()
{
    ui::View* root = view();
    m_backgroundView = SettingPanelParts::centredPanel(root, QSizeF(385, 550));

    ui::ImageView* header = SettingPanelParts::titleBar(QRectF(0, 0, m_backgroundView->width(), 55),
                                                        QStringLiteral("hd_settop.png"), QStringLiteral("定时睡眠"));
    ui::Button* close = SettingPanelParts::closeButton(QRectF(328, 0, 50, 50), ui::EdgeInsets{13.5, 10.5, 7.5, 10.5}, 4,
                                                       [this] {
                                                           if (m_onClose)
                                                               m_onClose(this);
                                                       },
                                                       this);

    auto* body = new ui::ImageView(QRectF(0, 0, 385, 550));
    body->setImage(ui::Image::named(QStringLiteral("hd_setbody.png")));
    body->setUserInteractionEnabled(true);

    m_rounderView = new MXRounderView(QRectF(0, 0, 269, 269));
    m_rounderView->setBigRadius(134.5f);
    m_rounderView->setMiddleRadius(127.5f);
    m_rounderView->addColors({hex("#ede8e1"), hex("#a8dcf0"), hex("#67c4e8")});
    m_rounderView->setCenter(QPointF(body->width() / 2, body->height() / 2 - 30));
    m_rounderView->setTouchHandler([this](const ui::Touch& t) { dialTouch(t); });
    body->addSubview(m_rounderView);
    // In the dial's own coordinates, because the time label and its caption are subviews of the
    // dial.
    const QPointF dialCentre(m_rounderView->width() / 2, m_rounderView->height() / 2);

    // The countdown keeps the label's own alignment; the caption under it is centred.
    m_timeLabel = makeLabel(QRectF(0, 0, 160, 40), QString(), ui::Font::systemFont(40), hex("#333333"));
    m_timeLabel->setCenter(dialCentre);
    setTimeLabelCountDownTime(0);
    m_rounderView->addSubview(m_timeLabel);
    auto* units = makeLabel(QRectF(0, 0, 140, 25), QStringLiteral("时       分       秒"), ui::Font::systemFont(17),
                            hex("#666666"));
    units->setTextAlignment(Qt::AlignCenter);
    units->setCenter(dialCentre + QPointF(0, 30));
    m_rounderView->addSubview(units);

    m_startOrPauseButton = new ui::Button(QRectF(body->width() / 2 - 95, 410, 188, 60));
    // Needs the button to exist, since it sets the button's images along with the flag.
    setstartPauseBtnIsStart(true);
    m_startOrPauseButton->setImageEdgeInsets(ui::EdgeInsets{13.5, 10.5, 7.5, 10.5});
    m_startOrPauseButton->addTarget(ui::Control::TouchUpInside, [this] { startOrPauseCountDown(); }, this);

    header->addSubview(close);
    body->addSubview(header);
    body->addSubview(m_startOrPauseButton);
    m_backgroundView->addSubview(body);

    ui::View* panel = m_backgroundView;
    const QPointF raised(root->width() / 2, root->height() / 2 - 150);
    ui::Animation::animate(0.3, [panel, raised] { panel->setCenter(raised); });

    // The panel takes up the manager's state. A stopped timer with a length shows that length, a
    // running one shows the time left and starts ticking, and one without a length stays at
    // 00:00:00.
    const auto timer = SleepTimerManager::timerManager();
    if (!timer->isCountDowning() && timer->timerInterval() > 0) {
        setTimeLabelCountDownTime(timer->timerInterval());
        // One turn is an hour: 5400 s gives 3 pi, a turn and a half.
        m_rounderView->setTimerAngle(float(kTwoPi * timer->timerInterval() / 3600));
    } else if (timer->isCountDowning()) {
        startTick();
        setstartPauseBtnIsStart(false);
        setTimeLabelCountDownTime(timer->leftTime());
        m_rounderView->setTimerAngle(float(kTwoPi * timer->leftTime() / 3600));
    }
    if (!ConfigProtocol::hasSleepTimerTipShown()) {
        showCourseTip();
        ConfigProtocol::setFirstSleepTimerTipHasShown();
    }
}

// The pictures and the flag change together, because startOrPauseCountDown() goes by the flag and
// the user by the picture.
void MXSleepTimerController::setstartPauseBtnIsStart(bool start)
{
    m_isBtnStartFun = start;
    const QString prefix = start ? QStringLiteral("start") : QStringLiteral("pause");
    m_startOrPauseButton->setImage(ui::Image::named(prefix + QStringLiteral("_normal.png")));
    m_startOrPauseButton->setImage(ui::Image::named(prefix + QStringLiteral("_highlight.png")), ui::Control::Highlighted);
}

void MXSleepTimerController::setTimeLabelCountDownTime(double seconds)
{
    // Fractions of a second are cut off, not rounded: 3725.9 shows as 01:02:05.
    const int total = int(seconds);
    m_timeLabel->setText(QString::asprintf("%02d:%02d:%02d", total / 3600, total % 3600 / 60, total % 60));
}

void MXSleepTimerController::startTick()
{
    // One tick is pending at most; a second call while one waits changes nothing.
    if (m_tickTockTimer)
        return;
    m_clock = platform::Clock::shared();
    m_tickTockTimer = m_clock->schedule(1000, this, [this] {
        // The id is cleared before tickTock() runs, otherwise the guard in startTick() would
        // refuse to schedule the next tick and the countdown display would stop after one second.
        m_tickTockTimer = 0;
        tickTock();
    });
}

void MXSleepTimerController::stopTick()
{
    if (m_tickTockTimer && m_clock)
        m_clock->cancel(m_tickTockTimer);
    m_tickTockTimer = 0;
}

void MXSleepTimerController::tickTock()
{
    const auto timer = SleepTimerManager::timerManager();
    const double left = timer->leftTime();
    // The countdown has run out or was stopped elsewhere. The button returns to start, and the
    // label and dial below still get the last value.
    if (left == 0 || !timer->isCountDowning()) {
        stopTick();
        setstartPauseBtnIsStart(true);
    } else {
        startTick();
    }
    setTimeLabelCountDownTime(left);
    m_rounderView->setTimerAngle(float(kTwoPi * left / 3600));
}

void MXSleepTimerController::startOrPauseCountDown()
{
    const auto timer = SleepTimerManager::timerManager();
    if (m_isBtnStartFun) {
        timer->startCountDown();
        startTick();
        setstartPauseBtnIsStart(false);
        return;
    }
    // The remaining time becomes the new length.
    timer->setTimeInterval(timer->leftTime());
    timer->stopCountDown();
    stopTick();
    setstartPauseBtnIsStart(true);
}

void MXSleepTimerController::slideRoundTimer(float angle)
{
    // Cuts down to a whole minute, and the dial is then set to that minute. An angle of 1 rad is
    // 9.5 minutes, so the length becomes 540 s and the dial goes back to about 0.94 rad.
    const int minutes = int((angle / kTwoPi * 3600) / 60);
    const double t = 60.0 * minutes;
    m_rounderView->setTimerAngle(float(t / 3600 * kTwoPi));
    setTimeLabelCountDownTime(t);
    SleepTimerManager::timerManager()->setTimeInterval(t);
}

// A drag may begin on the ring or outside it, up to the edges of the dial's square. With a middle
// radius of 127.5 a press closer than 102.5 to the centre is refused, which leaves 25 points of
// tolerance inside the ring.
bool MXSleepTimerController::isTouchBeganFine(const QPointF& p) const
{
    if (!m_rounderView->bounds().contains(p))
        return false;
    const double dx = p.x() - m_rounderView->width() / 2;
    const double dy = p.y() - m_rounderView->height() / 2;
    const double hole = m_rounderView->getMiddleRadius() - 25;
    return dx * dx + dy * dy >= hole * hole;
}

float MXSleepTimerController::angleOfPoint(const QPointF& p) const
{
    const double dx = p.x() - m_rounderView->width() / 2;
    const double dy = p.y() - m_rounderView->height() / 2;
    const double d = std::sqrt(dx * dx + dy * dy);
    // The centre has no direction, and the division below would be by zero.
    if (d == 0)
        return 0;
    // The arc sine covers the upper half only, from -pi/2 to pi/2. Points below the centre are
    // mirrored with pi - a, and the upper left quarter gets a full turn added: 3 o'clock gives
    // pi/2, 6 o'clock pi and 9 o'clock 3 pi/2.
    double a = std::asin(dx / d);
    if (p.y() > m_rounderView->height() / 2)
        a = M_PI - a;
    else if (p.x() < m_rounderView->width() / 2)
        a += 2 * M_PI;
    return float(a);
}

// The total is held between zero and two turns, but the finger's raw angle is what is remembered,
// so that the next touch is compared with where the finger really was.
void MXSleepTimerController::applyTotal(float total, float angle)
{
    total = std::clamp(total, 0.0f, kFourPi);
    m_rounderView->setTimerAngle(total);
    slideRoundTimer(total);
    m_lastAngle = angle;
}

void MXSleepTimerController::dialTouch(const ui::Touch& touch)
{
    const QPointF p = touch.locationIn(m_rounderView);
    const float a = angleOfPoint(p);
    switch (touch.phase) {
    case ui::Touch::Phase::Began: {
        m_fineTouch = isTouchBeganFine(p);
        // While the tip is up a press sets nothing. The first move takes the tip away and, if the
        // press was on the ring, already sets the dial.
        if (!m_fineTouch || m_tipBackgound)
            return;
        float total = a + kTwoPi * m_roundCount;
        const float diff = total - (m_lastAngle + kTwoPi * m_roundCount);
        // A press takes the shorter way from the last finger position, even across 12 o'clock.
        // From 0.2 in the second turn to 6.0, the difference of 5.8 exceeds pi, so the count drops
        // to 0 and the total is 6.0, or 57 minutes.
        if (diff > M_PI && total > kTwoPi) {
            --m_roundCount;
            total -= kTwoPi;
        }
        // The same the other way: from 6.0 in the first turn to 0.2, the count rises to 1 and the
        // total is 6.48, or 61 minutes.
        if (diff < -M_PI && total + kTwoPi < kFourPi) {
            ++m_roundCount;
            total += kTwoPi;
        }
        // The count may stand at -1 or 2 after a drag past either end. These two steps bring a new
        // press back: at -1 an angle of 1 totals -5.28 and becomes 1 again, in turn 0.
        if (total < -M_PI) {
            ++m_roundCount;
            total += kTwoPi;
        }
        if (total > 5 * M_PI) {
            --m_roundCount;
            total -= kTwoPi;
        }
        applyTotal(total, a);
        break;
    }
    case ui::Touch::Phase::Moved: {
        removeTip();
        if (!m_fineTouch)
            return;
        const float diff = a - m_lastAngle;
        // Between two moves a jump of more than three quarters of a turn means that the finger
        // crossed 12 o'clock: 6.2 to 0.1 is a step forward into the next turn. The count may go
        // one turn past either end, so a finger that overshoots holds the dial at 0 or at two
        // turns until it comes back.
        if (std::fabs(diff) > 3 * M_PI / 2) {
            if (diff >= 0)
                m_roundCount = std::max(-1, m_roundCount - 1);
            else
                m_roundCount = std::min(2, m_roundCount + 1);
        }
        applyTotal(a + kTwoPi * m_roundCount, a);
        break;
    }
    case ui::Touch::Phase::Ended:
        if (m_fineTouch && !m_tipBackgound)
            applyTotal(a + kTwoPi * m_roundCount, a);
        break;
    // A cancelled touch leaves the length that the last move set.
    case ui::Touch::Phase::Cancelled:
        break;
    }
}

void MXSleepTimerController::showCourseTip()
{
    if (!m_tipBackgound) {
        // The whole panel: a layer 3 pt short of the right and bottom edges left a bright strip on
        // those two sides only.
        m_tipBackgound = new ui::View(m_backgroundView->bounds());
        m_tipBackgound->setBackgroundColor(QColor(0, 0, 0, 128));
        // Touches have to pass through the layer to the dial, whose first move removes it.
        m_tipBackgound->setUserInteractionEnabled(false);
        m_backgroundView->addSubview(m_tipBackgound);
    }
    auto* image = new ui::ImageView(QRectF(0, 0, 150, 150));
    image->setImage(ui::Image::named(QStringLiteral("instruction.png")));
    image->setCenter(QPointF(m_tipBackgound->width() / 2 + 50, m_tipBackgound->height() / 2 - 115));
    m_tipBackgound->addSubview(image);
    // Centred beneath the arrow, which fills the picture's upper half: from the picture's centre the
    // text ran over the arrow's head and out past the panel's right edge.
    auto* label = new ui::Label(QRectF(image->center().x() - 100, image->frame().y() + 70, 200, 80));
    label->setTextAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("滑动圆圈可调整时间"));
    label->setTextColor(Qt::white);
    label->setFont(ui::Font::systemFont(17));
    m_tipBackgound->addSubview(label);
}

void MXSleepTimerController::removeTip()
{
    delete m_tipBackgound;
    // dialTouch() and showCourseTip() test this pointer to learn whether the tip is up, so it must
    // not keep the old address.
    m_tipBackgound = nullptr;
}
