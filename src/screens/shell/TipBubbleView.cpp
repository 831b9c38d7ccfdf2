#include "screens/shell/TipBubbleView.h"

#include <QPainter>

TipBubbleView::TipBubbleView()
    : ui::Label(QRectF(0, 0, 200, 30))
{
    setTextColor(Qt::white);
    setTextAlignment(Qt::AlignCenter);
    setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
}

TipBubbleView::~TipBubbleView()
{
    if (m_removal && m_clock)
        m_clock->cancel(m_removal);
}

void TipBubbleView::showIn(ui::View* parent, const QString& text)
{
    showIn(parent, text, QPointF(parent->width() / 2, parent->height() / 2 - 50), 1500);
}

void TipBubbleView::showIn(ui::View* parent, const QString& text, const QPointF& centre, qint64 forMs)
{
    setText(text);
    const qreal width = qMax<qreal>(200, sizeThatFits(QSizeF(parent->width(), 30)).width() + 40);
    setFrame(0, 0, width, 30);
    setCenter(centre);
    parent->addSubview(this);
    if (m_removal && m_clock)
        m_clock->cancel(m_removal);
    m_clock = platform::Clock::shared();
    m_removal = m_clock->schedule(forMs, this, [this] {
        m_removal = 0;
        removeTip();
    });
}

// The owner keeps the bubble; off screen it waits for the next tip.
void TipBubbleView::removeTip()
{
    if (superview())
        removeFromSuperview();
}

void TipBubbleView::draw(QPainter* painter, const QRectF& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 190));
    painter->drawRoundedRect(rect, 6, 6);
    painter->restore();
    ui::Label::draw(painter, rect);
}
