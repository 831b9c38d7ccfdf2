/*
 * Shows one reusable label over a parent view and takes it off again by a timer. showIn restarts
 * that timer and keeps the clock it was scheduled on, so a later cancel goes to the same clock;
 * the destructor cancels a removal still pending.
 */
#include "screens/shell/SettingTipView.h"

#include <QPainter>

SettingTipView::SettingTipView()
    : ui::Label(QRectF(0, 0, 200, 30))
{
    setTextColor(Qt::white);
    setTextAlignment(Qt::AlignCenter);
    setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
}

SettingTipView::~SettingTipView()
{
    if (m_removal && m_clock)
        m_clock->cancel(m_removal);
}

void SettingTipView::showIn(ui::View* parent, const QString& text)
{
    // In a 1024 x 768 parent the origin is (412, 319), from (1024 - 200) / 2 and (768 - 30) / 2 -
    // 50.
    setFrame((parent->width() - 200) / 2, (parent->height() - 30) / 2 - 50, 200, 30);
    setText(text);
    parent->addSubview(this);
    // A removal left from the previous tip would cut this one short.
    if (m_removal && m_clock)
        m_clock->cancel(m_removal);
    m_clock = platform::Clock::shared();
    m_removal = m_clock->schedule(1500, this, [this] {
        // The timer has fired, so its id is dropped before anything could try to cancel it.
        m_removal = 0;
        removeTip();
    });
}

// The menu keeps the bubble; off screen it waits for the next tip.
void SettingTipView::removeTip()
{
    if (superview())
        removeFromSuperview();
}

void SettingTipView::draw(QPainter* painter, const QRectF& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 190));
    painter->drawRoundedRect(rect, 6, 6);
    painter->restore();
    // The text comes last to lie on top of the plate, with the painter state restored first.
    ui::Label::draw(painter, rect);
}
