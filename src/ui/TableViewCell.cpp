/*
 * Draws one table row and hands its touches to the table it sits in. The content view fills the
 * cell and holds the labels and the image, which layoutSubviews arranges from the left. Selected
 * and highlighted are separate states that share one look: refreshSelectionLook passes it on to
 * the subviews, and draw paints it when no selected background view is set.
 */
#include "ui/TableViewCell.h"

#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/Touch.h"

#include <QPainter>

namespace ui {

namespace {
const QColor kBlueSelection(0x05, 0x8C, 0xF5);
const QColor kGraySelection(0xD9, 0xD9, 0xD9);
} // namespace

// 320 by 44 is a starting size; the content view's mask lets it follow the frame the table sets
// later.
TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier)
    : View(QRectF(0, 0, 320, 44))
    , m_reuseIdentifier(reuseIdentifier)
    , m_style(style)
    , m_contentView(new View(QRectF(0, 0, 320, 44)))
{
    setBackgroundColor(Qt::white);
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_contentView);
}

// Looked up at each call, so a cell taken out of its table gets null and falls back to plain View
// behaviour.
TableView* TableViewCell::table() const { return qobject_cast<TableView*>(superview()); }

// Asking for the label creates it. It is laid out at once, so the caller gets one that already has
// its frame.
Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label;
        m_textLabel->setFont(Font::boldSystemFont(20));
        m_contentView->addSubview(m_textLabel);
        layoutSubviews();
    }
    return m_textLabel;
}

Label* TableViewCell::detailTextLabel()
{
    if (!m_detailTextLabel) {
        m_detailTextLabel = new Label;
        m_detailTextLabel->setFont(Font::systemFont(14));
        m_detailTextLabel->setTextColor(QColor(0x80, 0x80, 0x80));
        m_contentView->addSubview(m_detailTextLabel);
        layoutSubviews();
    }
    return m_detailTextLabel;
}

ImageView* TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView;
        m_contentView->addSubview(m_imageView);
        layoutSubviews();
    }
    return m_imageView;
}

void TableViewCell::placeBackground(View* view, qsizetype index)
{
    view->setFrame(bounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    insertSubview(view, index);
}

// The cell owns the view and deletes the one it replaces. Index 0 puts it beneath the selected
// background and the content.
void TableViewCell::setBackgroundView(View* view)
{
    if (view == m_backgroundView)
        return;
    delete m_backgroundView;
    m_backgroundView = view;
    if (view)
        placeBackground(view, 0);
}

void TableViewCell::setSelectedBackgroundView(View* view)
{
    if (view == m_selectedBackgroundView)
        return;
    delete m_selectedBackgroundView;
    m_selectedBackgroundView = view;
    // Goes just above the plain background, if there is one, and below the content view.
    if (view)
        placeBackground(view, m_backgroundView ? 1 : 0);
    refreshSelectionLook();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    refreshSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    refreshSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    refreshSelectionLook();
}

// Either state turns the look on, and the style None keeps it off without touching the states
// themselves.
void TableViewCell::refreshSelectionLook()
{
    const bool on = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!on);
    if (m_textLabel)
        m_textLabel->setHighlighted(on);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(on);
    update();
}

void TableViewCell::layoutSubviews()
{
    const QRectF area = m_contentView->bounds();
    qreal left = 10;
    if (m_imageView && !m_imageView->image().isNull()) {
        // Each side is cut down on its own, without keeping the proportions: a 100 by 60 image in
        // an area 44 high becomes 100 by 44.
        const QSizeF size = ImageView::pointSize(m_imageView->image()).boundedTo(area.size());
        m_imageView->setFrame(QRectF(left, (area.height() - size.height()) / 2, size.width(), size.height()));
        left += size.width() + 10;
    }
    // With an image 29 wide in an area of 320, left is 49 and the labels get 261.
    const qreal width = qMax<qreal>(0, area.width() - left - 10);
    // In a row 44 high the title runs from 2 to 26.2 and the detail from 24.2 to 41.8. In the
    // default style the detail label gets no frame here.
    if (m_style == Style::Subtitle && m_detailTextLabel) {
        if (m_textLabel)
            m_textLabel->setFrame(QRectF(left, 2, width, area.height() * 0.55));
        m_detailTextLabel->setFrame(QRectF(left, area.height() * 0.55, width, area.height() * 0.4));
    } else if (m_textLabel) {
        m_textLabel->setFrame(QRectF(left, 0, width, area.height()));
    }
}

void TableViewCell::draw(QPainter* painter, const QRectF& rect)
{
    const bool on = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    if (on && !m_selectedBackgroundView)
        painter->fillRect(rect, m_selectionStyle == SelectionStyle::Gray ? kGraySelection : kBlueSelection);
    // Painted after the selection colour, so the line stays visible on a selected row.
    if (m_separator)
        painter->fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), m_separatorColor);
}

void TableViewCell::touchesBegan(const Touch& touch)
{
    if (TableView* t = table())
        t->cellTouchBegan(this);
    else
        View::touchesBegan(touch);
}

// Inside a table moves are swallowed: only the place where the finger lifts counts, so sliding out
// and back in still selects.
void TableViewCell::touchesMoved(const Touch& touch)
{
    if (!table())
        View::touchesMoved(touch);
}

void TableViewCell::touchesEnded(const Touch& touch)
{
    if (TableView* t = table())
        t->cellTouchEnded(this, pointInside(touch.locationIn(this)));
    else
        View::touchesEnded(touch);
}

void TableViewCell::touchesCancelled(const Touch& touch)
{
    // Passing false clears the highlight and selects nothing.
    if (TableView* t = table())
        t->cellTouchEnded(this, false);
    else
        View::touchesCancelled(touch);
}

} // namespace ui
