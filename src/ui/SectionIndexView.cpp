/*
 * Draws the titles as a centred column of equal rows and reports the row under the finger through
 * the m_picked callback. Drawing and hit testing share rowHeight and topMargin, so a title is
 * picked where it is drawn.
 */
#include "ui/SectionIndexView.h"

#include "ui/Font.h"
#include "ui/Touch.h"

#include <QPainter>

namespace ui {

namespace {
constexpr qreal kMaxRowHeight = 16;
} // namespace

SectionIndexView::SectionIndexView(std::function<void(int)> picked)
    : m_picked(std::move(picked))
{
}

void SectionIndexView::setTitles(const QStringList& titles)
{
    m_titles = titles;
    update();
}

void SectionIndexView::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

qreal SectionIndexView::rowHeight() const
{
    // Eight points of the height are kept free. At height 208, 10 titles get the full 16 points
    // each, and 40 titles get 5.
    return m_titles.isEmpty() ? 0 : qMin(kMaxRowHeight, (height() - 8) / m_titles.size());
}

qreal SectionIndexView::topMargin() const { return (height() - rowHeight() * m_titles.size()) / 2; }

int SectionIndexView::indexAt(qreal y) const
{
    if (m_titles.isEmpty() || rowHeight() <= 0)
        return -1;
    const int index = int((y - topMargin()) / rowHeight());
    // A finger above or below the column picks the first or last title.
    return qBound(0, index, int(m_titles.size()) - 1);
}

void SectionIndexView::pick(const Touch& touch)
{
    const int index = indexAt(touch.locationIn(this).y() - boundsOrigin().y());
    // Sliding within one row reports its title once.
    if (index < 0 || index == m_last)
        return;
    m_last = index;
    if (m_picked)
        m_picked(index);
}

void SectionIndexView::touchesBegan(const Touch& touch)
{
    m_touching = true;
    // Forgets the last touch's title, so that touching the same one again reports it.
    m_last = -1;
    update();
    pick(touch);
}

void SectionIndexView::touchesMoved(const Touch& touch) { pick(touch); }

void SectionIndexView::touchesEnded(const Touch&)
{
    m_touching = false;
    update();
}

void SectionIndexView::touchesCancelled(const Touch&)
{
    m_touching = false;
    update();
}

void SectionIndexView::draw(QPainter* painter, const QRectF& rect)
{
    if (m_touching)
        painter->fillRect(rect, QColor(0, 0, 0, 40));
    const qreal row = rowHeight();
    if (row <= 0)
        return;
    // The text shrinks with rows lower than 12 points.
    painter->setFont(Font::boldSystemFont(qMin<qreal>(12, row)));
    painter->setPen(m_color);
    qreal y = topMargin();
    for (const QString& title : std::as_const(m_titles)) {
        painter->drawText(QRectF(rect.left(), y, rect.width(), row), Qt::AlignCenter, title);
        y += row;
    }
}

} // namespace ui
