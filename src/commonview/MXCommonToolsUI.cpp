/*
 * Gathers on-screen helpers: message boxes, tips, pictures of views, search ranges and animated
 * moves. Boxes are shown on the main thread, while tips are only posted as an ALERT_INFO
 * notification for an observer to show. Several moves work out a target frame and leave the rest
 * to animateFrame. The list helpers shift a view by 55 and choose whether or which way from its
 * current y, as no state is stored, so a frame changed elsewhere also changes what the next call
 * does.
 */
#include "foundation/MXCommonTools.h"

#include "foundation/alertinfo.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "ui/AlertView.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kMoveSeconds = 0.6;
constexpr qreal kListShift = 55;

// A button whose rounded black frame is drawn over its background.
class FrameButton : public ui::Button {
public:
    using ui::Button::Button;

protected:
    void draw(QPainter* painter, const QRectF& rect) override
    {
        ui::Button::draw(painter, rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::black, 3));
        painter->setBrush(Qt::NoBrush);
        // The pen is 3 wide and centred on its path, so pulling the rectangle in by 1.5 keeps the
        // whole stroke inside the bounds, to which frameButton clips.
        painter->drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
        painter->restore();
    }
};

void animateFrame(ui::View* view, const QRectF& frame, double seconds = kMoveSeconds)
{
    if (!view)
        return;
    ui::Animation::animate(seconds, [view, frame] { view->setFrame(frame); });
}

// The list views grow upwards by d (shrink for a negative d).
QRectF raisedBy(const QRectF& frame, qreal d)
{
    // The bottom edge stays put: y 100 and height 300 raised by 55 give y 45 and height 355,
    // ending at 400 both times.
    return QRectF(frame.x(), frame.y() - d, frame.width(), frame.height() + d);
}

} // namespace

void MXCommonTools::msgBox(const QString& text)
{
    platform::performOnMain([text] { boxOnMainThread(text); }, true);
}

bool MXCommonTools::boxOnMainThread(const QString& text, bool modal)
{
    auto* alert = new ui::AlertView(QStringLiteral("..."), text, nullptr, QStringLiteral("收到"));
    alert->setModal(modal);
    // A shown alert deletes itself once dismissed; one that found no window to show in does not.
    if (alert->show())
        return true;
    delete alert;
    return false;
}

QList<int> MXCommonTools::tokenDate(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    return {local.date().year(), local.date().month(),  local.date().day(),
            local.time().hour(), local.time().minute(), local.time().second()};
}

// Renders the view and draws the result shifted, so that for a rect at (10, 20) that point of the
// view lands on pixel (0, 0). The size is rounded to whole pixels; a null view or an empty size
// gives a null image.
QImage MXCommonTools::screenImage(const ui::View* view, const QRectF& rect)
{
    const QSize size = rect.size().toSize();
    if (!view || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(-rect.topLeft(), ui::Renderer::render(view));
    return image;
}

// Replays the recording under the same shift as for a view, here as a translation; an empty
// recording gives a null image.
QImage MXCommonTools::screenImage(const ui::PaintRecording& drawing, const QRectF& rect)
{
    const QSize size = rect.size().toSize();
    if (drawing.isEmpty() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawing.play(&painter, QTransform::fromTranslate(-rect.x(), -rect.y()));
    return image;
}

QImage MXCommonTools::windowImage(const ui::View* view, const QRectF& rect) { return screenImage(view, rect); }

namespace {
void postTip(const QString& text, int seconds, bool changePoint)
{
    alertinfo tip;
    tip.setMessage(text);
    tip.setSec(seconds);
    tip.setIsChangePoint(changePoint);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ALERT_INFO"),
                                                        {{QStringLiteral("object"), QVariant::fromValue(tip)}});
}
} // namespace

void MXCommonTools::showTip(const QString& text, int seconds) { postTip(text, seconds, false); }

void MXCommonTools::showChooseNothingAlert(int kind)
{
    // Kind 1 is the one value that leaves the change-point flag off.
    postTip(QStringLiteral("你还没选择歌曲"), 2, kind != 1);
}

// Each pair is a start and a length. Both strings are upper-cased first, so "ab" in "xAB" gives
// (1, 2); an empty key gives no ranges.
QList<QPair<int, int>> MXCommonTools::rangesForKey(const QString& text, const QString& key)
{
    QList<QPair<int, int>> ranges;
    if (key.isEmpty())
        return ranges;
    const QString haystack = text.toUpper();
    const QString needle = key.toUpper();
    qsizetype at = haystack.indexOf(needle);
    while (at >= 0) {
        ranges.append({int(at), int(needle.size())});
        const qsizetype rest = at + needle.size();
        if (haystack.size() - rest <= needle.size())
            break;
        // Searching on from the end of the last match keeps the ranges from overlapping.
        at = haystack.indexOf(needle, rest);
    }
    return ranges;
}

// Fits the height to what the text needs at the present width, so no spare space is left above it;
// 9999 leaves the height practically free.
void MXCommonTools::alignLabelWithTop(ui::Label* label)
{
    const QRectF frame = label->frame();
    const QSizeF needed = label->sizeThatFits(QSizeF(frame.width(), 9999));
    label->setFrame(frame.x(), frame.y(), frame.width(), needed.height());
}

ui::Button* MXCommonTools::frameButton(qreal width, qreal height)
{
    auto* button = new FrameButton(QRectF(0, 0, width, height));
    button->setClipsToBounds(true);
    return button;
}

void MXCommonTools::moveViewWithAnimations(qreal x, qreal y, ui::View* view)
{
    if (!view)
        return;
    ui::Animation::animate(kMoveSeconds, [view, x, y] { view->setCenter(QPointF(x, y)); });
}

// Whatever y gains the height loses, so the bottom edge stays: y 50 and height 400 moved by 30
// become y 80 and height 370. A sideways move keeps the width.
void MXCommonTools::moveViewOriginWithAnimations(qreal dx, qreal dy, ui::View* view)
{
    if (!view)
        return;
    const QRectF f = view->frame();
    animateFrame(view, QRectF(f.x() + dx, f.y() + dy, f.width(), f.height() - dy));
}

void MXCommonTools::SimpleTableViewAnimations(qreal, qreal dy, ui::View* view)
{
    if (view)
        animateFrame(view, raisedBy(view->frame(), dy));
}

// Works at once, without animation. A view at y 55 goes to 0 and grows by 55; a second call then
// does nothing.
void MXCommonTools::Reductioncache(ui::View* view)
{
    if (view && view->frame().y() != 0)
        view->setFrame(raisedBy(view->frame(), kListShift));
}

void MXCommonTools::ReductionSim(ui::View* view) { Reductioncache(view); }

// Toggles: a view at y 0 goes down to 55, and the next call takes it back to 0.
void MXCommonTools::cacheViewWithAnimationsOriginWithView(ui::View* view)
{
    if (!view)
        return;
    const qreal d = view->frame().y() != 0 ? kListShift : -kListShift;
    animateFrame(view, raisedBy(view->frame(), d));
}

// The same toggle with its limit at y 50, for lists whose upper position is not 0: y 60 goes to 5,
// and 5 back to 60.
void MXCommonTools::moveViewWithAnimationsOriginWithView(ui::View* view)
{
    if (!view)
        return;
    const qreal d = view->frame().y() >= 50 ? kListShift : -kListShift;
    animateFrame(view, raisedBy(view->frame(), d));
}

void MXCommonTools::moveViewWithAnimationsOrigin(qreal x, qreal y, ui::View* view)
{
    moveViewWithAnimationsOrigin(x, y, view, 0);
}

void MXCommonTools::moveViewWithAnimationsOrigin(qreal x, qreal y, ui::View* view, double seconds)
{
    if (view)
        animateFrame(view, QRectF(QPointF(x, y), view->frame().size()), seconds);
}

// Fades the view out as it moves and leaves its alpha at 0, so the caller must restore it before
// the view can be seen again.
void MXCommonTools::moveViewWithAnimationsOrigin(const QRectF& rect, ui::View* view, double seconds)
{
    if (!view)
        return;
    ui::Animation::animate(seconds, [view, rect] {
        view->setFrame(rect);
        view->setAlpha(0);
    });
}
