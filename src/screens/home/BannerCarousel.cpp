/*
 * Arranges picture items around a current index. Frames, visibility and stacking are set in
 * place() alone, and new items, a scroll, a reload and a layout pass each end in it, so the look
 * follows from the two lists and m_current. An item and its shadow share one index in those lists.
 */
#include "screens/home/BannerCarousel.h"

#include "screens/home/HomeArtwork.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

namespace {

constexpr qreal kItemWidth = 500;
constexpr qreal kItemHeight = 200;
// Side items: how much smaller, and how far from the centre.
constexpr qreal kSideScale = 0.7;
constexpr qreal kSideShift = 330;
// How far an item's shadow reaches past the front item on each side.
constexpr qreal kShadowLeft = 5;
constexpr qreal kShadowTop = 4;
constexpr qreal kShadowRight = 5;
constexpr qreal kShadowBottom = 25;

} // namespace

BannerCarousel::BannerCarousel(const QRectF& frame)
    : ui::View(frame)
{
    setClipsToBounds(true);
}

// Each shadow is added just before its item, so it lies beneath it. The tap reads m_selected when
// it happens, so the handler may be set after the items.
void BannerCarousel::setItems(const QList<ui::ImageView*>& items)
{
    m_items = items;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* shadow = new ui::ImageView(QRectF());
        shadow->setImage(HomeArtwork::image(QStringLiteral("banner_shadow.png")));
        m_shadows.append(shadow);
        addSubview(shadow);
        ui::ImageView* item = m_items.at(i);
        item->setUserInteractionEnabled(true);
        auto* tap = new ui::TapGestureRecognizer(item);
        tap->addTarget([this, i] {
            if (m_selected)
                m_selected(i);
        });
        item->addGestureRecognizer(tap);
        addSubview(item);
    }
    place();
}

// Brings an index into 0 to n-1. In C++ the result of % keeps the dividend's sign, hence the added
// n: with 5 items, -1 gives 4 and 5 gives 0.
int BannerCarousel::wrapped(int index) const
{
    const int n = int(m_items.size());
    return n == 0 ? 0 : ((index % n) + n) % n;
}

void BannerCarousel::scrollToItemAtIndex(int index, bool animated)
{
    m_current = wrapped(index);
    if (animated)
        ui::Animation::animate(0.4, [this] { place(); });
    else
        place();
}

void BannerCarousel::reloadData() { place(); }

void BannerCarousel::layoutSubviews() { place(); }

void BannerCarousel::place()
{
    const int n = int(m_items.size());
    const QPointF centre(width() / 2, height() / 2 + 10);
    for (int i = 0; i < n; ++i) {
        ui::ImageView* item = m_items.at(i);
        // The signed distance from the current item by the shorter way round: with 5 items and
        // item 0 in front, item 4 first gets 4, then -1, and so stands on the left.
        int offset = wrapped(i - m_current);
        if (offset > n / 2)
            offset -= n;
        const bool visible = offset >= -1 && offset <= 1;
        item->setHidden(!visible);
        const qreal scale = offset == 0 ? 1.0 : kSideScale;
        const QSizeF size(kItemWidth * scale, kItemHeight * scale);
        // In a view 949 wide the front item spans 224.5 to 724.5. The right one, 350 wide around
        // 804.5, starts at 629.5, so 95 of its width lies behind the front item.
        const QPointF c(centre.x() + offset * kSideShift, centre.y());
        const QRectF frame(c - QPointF(size.width() / 2, size.height() / 2), size);
        item->setFrame(frame);
        item->setAlpha(offset == 0 ? 1.0 : 0.8);
        ui::ImageView* shadow = m_shadows.at(i);
        shadow->setHidden(!visible);
        shadow->setFrame(
            frame.adjusted(-kShadowLeft * scale, -kShadowTop * scale, kShadowRight * scale, kShadowBottom * scale));
        shadow->setAlpha(item->alpha());
    }
    // The front item lies above its neighbours, its shadow just under it.
    if (n > 0) {
        bringSubviewToFront(m_shadows.at(m_current));
        bringSubviewToFront(m_items.at(m_current));
    }
}
