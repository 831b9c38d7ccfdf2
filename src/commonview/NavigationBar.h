#pragma once

#include "playback/PlayFlags.h"
#include "ui/View.h"

#include <QImage>
#include <QList>
#include <QPointer>

class NavigationItem;
namespace ui {
class Label;
}

// A navigation bar with a stack of navigation items: the top item's left and right views sit
// 5 pt in from the ends, vertically centred, and its title (or title view) in the middle. Every
// bar draws its background the same way: clear, its own background image if it has one, then the
// skin's bar image "mx_nav_bar.png" stretched from a 120-pt left cap over 320 pt (480 pt while a
// music video plays), whatever the bar's own width.
class NavigationBar : public ui::View {
    Q_OBJECT
public:
    explicit NavigationBar(const QRectF& frame);

    // The bar takes the item.
    void pushNavigationItem(NavigationItem* item, bool animated);
    void popNavigationItem(bool animated);
    NavigationItem* topItem() const { return m_items.isEmpty() ? nullptr : m_items.last(); }
    const QList<NavigationItem*>& items() const { return m_items; }

    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage& image);

    void layoutSubviews() override;
    // Where the skin image is drawn now.
    static QRectF skinImageRect();

protected:
    void draw(QPainter* painter, const QRectF& rect) override;
    // The background under the skin image: the bar's own image, or a plain light bar.
    void drawPlatformBackground(QPainter* painter, const QRectF& rect);

private:
    void showTopItem();

    QList<NavigationItem*> m_items;
    QList<QPointer<ui::View>> m_shown;
    ui::Label* m_titleLabel = nullptr;
    QImage m_backgroundImage;
};
