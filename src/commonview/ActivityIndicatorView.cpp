/*
 * Draws a ring of spokes whose brightest one moves on with time. While started, a frame callback
 * derives the phase from the clock and asks for a redraw only when it changes; draw then computes
 * the spokes from that phase. A frame id of 0 means stopped.
 */
#include "commonview/ActivityIndicatorView.h"

#include "ui/Animator.h"

#include <QPainter>
#include <QtMath>

namespace {
constexpr int kSpokes = 12;
// Integer division gives 83 ms, so a full turn takes 996 ms.
constexpr qint64 kStepMs = 1000 / kSpokes; // one turn a second
} // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : ui::View(QRectF(0, 0, 20, 20))
    , m_style(style)
{
    setUserInteractionEnabled(false);
    setHidden(true);
}

// The frame callback captures this, so it must be removed before the view is gone.
ActivityIndicatorView::~ActivityIndicatorView() { stopAnimating(); }

void ActivityIndicatorView::startAnimating()
{
    setHidden(false);
    // A second start must not register another callback, whose id would replace the first.
    if (m_frameId)
        return;
    m_frameId = ui::Animator::instance()->addFrameCallback(this, [this](qint64 nowMs) {
        const int phase = int((nowMs / kStepMs) % kSpokes);
        if (phase != m_phase) {
            m_phase = phase;
            update();
        }
        return true;
    });
}

void ActivityIndicatorView::stopAnimating()
{
    if (m_frameId)
        ui::Animator::instance()->removeFrameCallback(m_frameId);
    m_frameId = 0;
    setHidden(true);
}

void ActivityIndicatorView::draw(QPainter* painter, const QRectF& rect)
{
    const QColor ink = m_style == Style::White ? QColor(Qt::white) : QColor(128, 128, 128);
    const qreal radius = qMin(rect.width(), rect.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.center());
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke of the phase is brightest; the ones behind it fade.
        const int behind = (m_phase - i + kSpokes) % kSpokes;
        QColor spoke = ink;
        // Opacity falls from 1.0 at the phase to 0.25 eleven spokes behind.
        spoke.setAlphaF(float(1.0 - 0.75 * behind / (kSpokes - 1)));
        painter->setPen(QPen(spoke, radius * 0.18, Qt::SolidLine, Qt::RoundCap));
        // The -90 puts spoke 0 at the top.
        const qreal angle = qDegreesToRadians(360.0 * i / kSpokes - 90);
        const QPointF direction(qCos(angle), qSin(angle));
        painter->drawLine(direction * radius * 0.45, direction * radius * 0.9);
    }
    painter->restore();
}
