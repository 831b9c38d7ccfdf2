#pragma once

#include "ui/View.h"

#include <QList>

#include <functional>

namespace ui {
class ImageView;
}

// A cover-flow carousel of picture items: the current item in front and centred, its
// neighbours smaller and behind it on both sides, wrapping at the ends, each over its shadow. A
// tap selects the item it lands on; scrolling to an item slides the row.
class BannerCarousel : public ui::View {
    Q_OBJECT
public:
    explicit BannerCarousel(const QRectF& frame);

    // Takes the item views (their size is the front item's).
    void setItems(const QList<ui::ImageView*>& items);
    const QList<ui::ImageView*>& items() const { return m_items; }
    // The shadow under each item, by the item's index.
    const QList<ui::ImageView*>& shadows() const { return m_shadows; }
    int currentItemIndex() const { return m_current; }
    void scrollToItemAtIndex(int index, bool animated);
    void reloadData();
    // Told of a tap on an item, with its index.
    void setSelected(std::function<void(int)> selected) { m_selected = std::move(selected); }

    void layoutSubviews() override;

private:
    void place();
    int wrapped(int index) const;

    QList<ui::ImageView*> m_items;
    QList<ui::ImageView*> m_shadows;
    int m_current = 0;
    std::function<void(int)> m_selected;
};
