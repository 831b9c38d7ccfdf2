/*
 * Places a spinner and a label in a holder view and refits the holder each time the text is set.
 * Setup gives all three provisional frames and ends in setTinText, which calls ReViewPoint for the
 * final layout. The animating flag is kept here and passed on to the spinner.
 */
#include "commonview/LoadingTipView.h"

#include "commonview/ActivityIndicatorView.h"
#include "commonview/UIViewez.h"
#include "ui/Label.h"

#include <QFontMetricsF>

namespace {
constexpr qreal kGap = 5;
} // namespace

LoadingTipView::LoadingTipView(const QRectF& frame)
    : ui::View(frame)
{
    LoadingTipViewInit();
}

LoadingTipView::~LoadingTipView() { setAnimating(false); }

void LoadingTipView::LoadingTipViewInit()
{
    const QRectF b = bounds();
    m_tipBackView = new ui::View(b);
    addSubview(m_tipBackView);

    m_indicatorView = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray);
    const QSizeF spinner = m_indicatorView->size();
    UIViewez::setFrameAlignPoint(m_indicatorView, QRectF(QPointF(0, b.height() / 2), spinner), QPointF(0, 0.5));
    m_indicatorView->setAutoresizingMask(FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    m_tipBackView->addSubview(m_indicatorView);

    m_tinLabel = new ui::Label;
    UIViewez::setFrameAlignPoint(
        m_tinLabel,
        QRectF(spinner.width() + kGap, 0, m_tipBackView->width() - spinner.width(), m_tipBackView->height()),
        QPointF(0, 0));
    m_tinLabel->setTextAlignment(Qt::AlignLeft);
    m_tinLabel->setTextColor(Qt::white);
    m_tinLabel->setShadowColor(Qt::gray);
    m_tinLabel->setShadowOffset(QPointF(0, 0.5));
    m_tipBackView->addSubview(m_tinLabel);

    m_animating = false;
    // Has to come last: it reaches ReViewPoint, which uses the holder, the spinner and the label.
    setTinText(QString());
}

void LoadingTipView::setTinText(const QString& text)
{
    m_tinText = text;
    m_tinLabel->setText(text);
    ReViewPoint();
}

void LoadingTipView::setAnimating(bool animating)
{
    m_animating = animating;
    if (animating)
        m_indicatorView->startAnimating();
    else
        m_indicatorView->stopAnimating();
}

// The label is fitted first because its width goes into the holder's. With a spinner 20 wide and a
// label 75 wide the holder is 20 + 5 + 75 = 100, so in a view 320 wide it starts at x 110.
void LoadingTipView::ReViewPoint()
{
    m_tinLabel->sizeToFit();
    qreal h = m_indicatorView->height();
    const qreal lineHeight = QFontMetricsF(m_tinLabel->font()).lineSpacing();
    if (lineHeight > h)
        h = lineHeight;
    const QRectF b = bounds();
    UIViewez::setFrameAlignPoint(
        m_tipBackView, QRectF(b.width() / 2, b.height() / 2, m_indicatorView->width() + kGap + m_tinLabel->width(), h),
        QPointF(0.5, 0.5));
}
