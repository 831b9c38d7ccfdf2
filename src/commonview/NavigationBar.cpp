/*
 * Keeps a stack of items and shows the views of the last one. Pushing, popping and a changed
 * signal from the top item all lead to showTopItem, which swaps the subviews and then calls
 * layoutSubviews to place them. Drawing is separate and does not depend on the items.
 */
#include "commonview/NavigationBar.h"

#include "commonview/BarButtonItem.h"
#include "commonview/NavigationItem.h"
#include "commonview/StretchableImageView.h"
#include "commonview/WidgetArtwork.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QPainter>

namespace {
constexpr qreal kEndInset = 5;
} // namespace

NavigationBar::NavigationBar(const QRectF& frame)
    : ui::View(frame)
{
    m_titleLabel = new ui::Label;
    m_titleLabel->setFont(ui::Font::boldSystemFont(20));
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    addSubview(m_titleLabel);
}

void NavigationBar::pushNavigationItem(NavigationItem* item, bool /*animated*/)
{
    if (!item)
        return;
    item->setParent(this);
    m_items.append(item);
    // Items lower in the stack may change unseen; their current content is read when a pop brings
    // them to the top.
    connect(item, &NavigationItem::changed, this, [this, item] {
        if (item == topItem())
            showTopItem();
    });
    showTopItem();
}

void NavigationBar::popNavigationItem(bool /*animated*/)
{
    if (m_items.isEmpty())
        return;
    // Taken off the list before it is deleted, so topItem() no longer returns it. Its title view
    // dies with it, which clears the guarded pointer in m_shown before showTopItem walks that
    // list.
    NavigationItem* gone = m_items.takeLast();
    delete gone;
    showTopItem();
}

void NavigationBar::setBackgroundImage(const QImage& image)
{
    m_backgroundImage = image;
    update();
}

void NavigationBar::showTopItem()
{
    // The views of the item shown before stay with their items.
    for (const QPointer<ui::View>& view : std::as_const(m_shown)) {
        if (view)
            view->removeFromSuperview();
    }
    m_shown.clear();
    NavigationItem* item = topItem();
    // The label's text is blanked when a title view takes its place or the stack is empty, so the
    // two titles never show together.
    m_titleLabel->setText(item && !item->titleView() ? item->title() : QString());
    if (item) {
        for (BarButtonItem* side : {item->leftBarButtonItem(), item->rightBarButtonItem()}) {
            if (side && side->customView())
                m_shown.append(side->customView());
        }
        if (item->titleView())
            m_shown.append(item->titleView());
    }
    for (const QPointer<ui::View>& view : std::as_const(m_shown))
        addSubview(view);
    layoutSubviews();
}

void NavigationBar::layoutSubviews()
{
    m_titleLabel->setFrame(0, 0, width(), height());
    NavigationItem* item = topItem();
    if (!item)
        return;
    // The views keep their own size and only their position is set. In a 320 x 44 bar, a right
    // view of 50 x 30 lands at x = 320 - 5 - 50 = 265 and y = (44 - 30) / 2 = 7.
    const auto centredY = [this](const ui::View* view) { return (height() - view->height()) / 2; };
    if (BarButtonItem* left = item->leftBarButtonItem(); left && left->customView()) {
        ui::View* view = left->customView();
        view->setFrame(QRectF(QPointF(kEndInset, centredY(view)), view->size()));
    }
    if (BarButtonItem* right = item->rightBarButtonItem(); right && right->customView()) {
        ui::View* view = right->customView();
        view->setFrame(QRectF(QPointF(width() - kEndInset - view->width(), centredY(view)), view->size()));
    }
    if (ui::View* title = item->titleView())
        title->setCenter(QPointF(width() / 2, height() / 2));
}

// The flag is read on each call, so the width follows it at the next draw.
QRectF NavigationBar::skinImageRect() { return QRectF(0, 0, g_isplaymv ? 480 : 320, 44); }

void NavigationBar::drawPlatformBackground(QPainter* painter, const QRectF& rect)
{
    if (!m_backgroundImage.isNull())
        painter->drawImage(rect, m_backgroundImage);
    else
        painter->fillRect(rect, QColor(0xf8, 0xf8, 0xf8));
}

void NavigationBar::draw(QPainter* painter, const QRectF& rect)
{
    drawPlatformBackground(painter, rect);
    StretchableImageView::drawStretched(painter, WidgetArtwork::skinned(QStringLiteral("mx_nav_bar.png")),
                                        skinImageRect(), 120, 0);
}
