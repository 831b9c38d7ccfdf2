/*
 * Lays out items from both edges of a bar, builds buttons from a table of typed looks and passes
 * their taps to a delegate. A typed button goes through ButtonWithType, then the ordinary add path
 * that places it and connects its tap, then addTypedButton, which records its type. On a tap the
 * side's handler finds the button's index, sends the side's message and then the typed one, with
 * typeOf looking up the recorded type. Both item lists hold weak pointers, so layout works on the
 * still living views picked by liveItems.
 */
#include "commonview/PageHeadView.h"

#include "commonview/PageHeadArtwork.h"
#include "ui/Animation.h"
#include "ui/Image.h"

namespace {

struct TypedButton {
    const char* image;
    const char* second;     // highlighted image (selected image for type 0)
    const char* background; // highlighted background image
    qreal width;
    qreal height;
};

// A button's type is its row number here, so a row inserted or moved changes the types after it,
// and kSelectAllType and kSeparatorType must follow.
constexpr TypedButton kTypedButtons[] = {
    {"radioSelectAll-nomal.png", "radioSelectAll-click.png", nullptr, 60, 40},
    {"insertPlay.png", nullptr, "back.png", 60, 40},
    {"collect.png", nullptr, "back.png", 60, 40},
    {"delete.png", nullptr, "back.png", 60, 40},
    {"cancel-nomal.png", "cancel-click.png", nullptr, 60, 40},
    {"edit-nomal.png", "edit-click.png", nullptr, 72, 40},
    {"synchronization-nomal.png", "synchronization-click.png", nullptr, 72, 40},
    {"newPlayList-nomal.png", "newPlayList-click.png", nullptr, 102, 40},
    {"finish-nomal.png", "finish-click.png", nullptr, 60, 40},
    {"playAll-nomal.png", "playAll-click.png", nullptr, 102, 40},
    {"download.png", nullptr, "back.png", 60, 40},
    {"allStart-nomal.png", "allStart-click.png", nullptr, 102, 40},
    {"allPause-nomal.png", "allPause-click.png", nullptr, 102, 40},
    {"cleanList-nomal.png", "cleanList-click.png", nullptr, 102, 40},
    {"radio-nomal.png", "radio-click.png", nullptr, 18, 18},
    {"removeOnList.png", nullptr, "back2.png", 94, 40},
    {"synchronizationIPod-nomal.png", "synchronizationIPod-click.png", nullptr, 102, 40},
    {"separate1.png", nullptr, nullptr, 2, 40},
};
constexpr int kSelectAllType = 0;
constexpr int kSeparatorType = 17;
constexpr int kTypeCount = int(std::size(kTypedButtons));

QImage resImage(const char* name) { return PageHeadView::PageHeadViewResImage(QString::fromLatin1(name)); }

// The size of the button that shows the image, for drawing artwork that is not shipped.
QSizeF sizeForImage(const QString& name)
{
    // back.png appears in several rows, all 60 by 40, so it does not matter that the first match
    // wins.
    for (const TypedButton& kind : kTypedButtons) {
        for (const char* image : {kind.image, kind.second, kind.background}) {
            if (image && name == QLatin1String(image))
                return QSizeF(kind.width, kind.height);
        }
    }
    // An unknown name gets an invalid size, for which PageHeadArtwork::draw returns a null image.
    return {};
}

QList<ui::View*> liveItems(const QList<QPointer<ui::View>>& items)
{
    QList<ui::View*> live;
    for (const QPointer<ui::View>& item : items) {
        if (item)
            live.append(item);
    }
    return live;
}

} // namespace

PageHeadView::PageHeadView(const QRectF& frame)
    : ui::View(frame)
{
    setAutoresizingMask(kFlexibleAll);
    // The spacings start at zero, so a style is needed before any item is placed.
    SetSpaceStyle(1);
}

void PageHeadView::SetSpaceStyle(int style)
{
    switch (style) {
    case 0: m_leftSpace = 18, m_centerSpace = 22, m_rightSpace = 23; break;
    case 1: m_leftSpace = 18, m_centerSpace = 18, m_rightSpace = 10; break;
    case 2: m_leftSpace = 10, m_centerSpace = 18, m_rightSpace = 10; break;
    default: break;
    }
    ReLayoutSubView();
}

void PageHeadView::ReLayoutSubView() { ReLayoutSubViewAnimation(false); }

void PageHeadView::ReLayoutSubViewAnimation(bool animated)
{
    if (animated)
        ui::Animation::animate(0.25, [this] { layoutItems(); });
    else
        layoutItems();
}

void PageHeadView::layoutItems()
{
    const qreal barHeight = height();
    // In a 768 by 50 bar with style 1, two 60 by 40 buttons on the left land at x = 18 and 18 + 60
    // + 18 = 96, both at y = 5.
    qreal x = m_leftSpace;
    for (ui::View* item : leftViews()) {
        item->setFrame(x, (barHeight - item->height()) / 2, item->width(), item->height());
        x += item->width() + m_centerSpace;
    }
    // From here x is the right edge of the next item: in the same bar it starts at 758, so 60-wide
    // buttons land at 698 and 620.
    x = width() - m_rightSpace;
    for (ui::View* item : rightViews()) {
        item->setFrame(x - item->width(), (barHeight - item->height()) / 2, item->width(), item->height());
        x -= item->width() + m_centerSpace;
    }
}

void PageHeadView::AddLeftItem(ui::View* view)
{
    if (!view)
        return;
    const QList<ui::View*> items = leftViews();
    // The new item goes after wherever the last living one now sits, so the items already there
    // are not moved.
    qreal x = m_leftSpace;
    if (!items.isEmpty()) {
        const ui::View* last = items.last();
        x = last->convertPoint(QPointF(last->width(), last->height()), this).x() + m_centerSpace;
    }
    view->setFrame(x, (height() - view->height()) / 2, view->width(), view->height());
    // The free space on the right absorbs a width change, keeping the item at its distance from
    // the left edge.
    view->setAutoresizingMask(FlexibleRightMargin);
    addSubview(view);
    m_leftViews.append(view);
}

void PageHeadView::AddRightItem(ui::View* view)
{
    if (!view)
        return;
    const QList<ui::View*> items = rightViews();
    // Gives the same places as layoutItems: 768 - 10 - 60 = 698 for a first 60-wide item, then 698
    // - 60 - 18 = 620.
    qreal x = width() - m_rightSpace - view->width();
    if (!items.isEmpty()) {
        const ui::View* last = items.last();
        x = last->convertPoint(QPointF(0, last->height()), this).x() - view->width() - m_centerSpace;
    }
    view->setFrame(x, (height() - view->height()) / 2, view->width(), view->height());
    view->setAutoresizingMask(FlexibleLeftMargin);
    addSubview(view);
    m_rightViews.append(view);
}

void PageHeadView::AddLeftButton(ui::Button* button)
{
    if (!button)
        return;
    AddLeftItem(button);
    button->addTarget(
        ui::Control::TouchUpInside, [this, button] { LeftBtUpInSide(button); }, this);
}

void PageHeadView::AddRightButton(ui::Button* button)
{
    if (!button)
        return;
    AddRightItem(button);
    button->addTarget(
        ui::Control::TouchUpInside, [this, button] { RightBtUpInside(button); }, this);
}

ui::Button* PageHeadView::AddLeftButtonWithType(int type)
{
    // For an unknown type this is null; both calls below ignore null, so the bar stays unchanged
    // and the caller gets null.
    ui::Button* button = ButtonWithType(type);
    AddLeftButton(button);
    addTypedButton(button, type);
    return button;
}

ui::Button* PageHeadView::AddRightButtonWithType(int type)
{
    ui::Button* button = ButtonWithType(type);
    AddRightButton(button);
    addTypedButton(button, type);
    return button;
}

void PageHeadView::addTypedButton(ui::Button* button, int type)
{
    if (!button)
        return;
    // The two lists are parallel: entry i of one belongs to entry i of the other, so they must
    // grow together and nothing may be removed from just one.
    m_typeButton.append(button);
    m_typeButtonType.append(type);
}

void PageHeadView::LeftBtUpInSide(ui::Button* button)
{
    // A deleted item keeps its slot in the list as a null pointer, so the buttons after it keep
    // their index.
    const int index = int(m_leftViews.indexOf(static_cast<ui::View*>(button)));
    if (PageHeadViewDelegate* d = delegate())
        d->PageHeadViewLeftButtonTouhcUpInside(this, index);
    // The first message may have cleared or replaced the delegate.
    if (PageHeadViewDelegate* d = delegate())
        d->PageHeadViewTypeButtonTouhcUpInside(this, button, typeOf(button));
}

void PageHeadView::RightBtUpInside(ui::Button* button)
{
    const int index = int(m_rightViews.indexOf(static_cast<ui::View*>(button)));
    if (PageHeadViewDelegate* d = delegate())
        d->PageHeadViewRightButtonTouchUpInside(this, index);
    // Fetched anew for the same reason as in LeftBtUpInSide.
    if (PageHeadViewDelegate* d = delegate())
        d->PageHeadViewTypeButtonTouhcUpInside(this, button, typeOf(button));
}

int PageHeadView::typeOf(const ui::Button* button) const
{
    for (qsizetype i = 0; i < m_typeButton.size(); ++i) {
        if (m_typeButton[i] == button)
            return m_typeButtonType[i];
    }
    return -1;
}

ui::Button* PageHeadView::getButtonWithType(int type) const
{
    const qsizetype at = m_typeButtonType.indexOf(type);
    return at < 0 ? nullptr : m_typeButton[at].data();
}

ui::Button* PageHeadView::ButtonWithType(int type)
{
    if (type < 0 || type >= kTypeCount)
        return nullptr;
    const TypedButton& kind = kTypedButtons[type];
    auto* button = new ui::Button(QRectF(0, 0, kind.width, kind.height));
    button->setImage(resImage(kind.image));
    // The pressed and selected looks are made when first shown.
    if (const char* second = kind.second) {
        // Capturing the bare pointer is enough, as it points at a string literal that lives as
        // long as the program. Type 0 uses its second image for the selected state, which the
        // owner has to set.
        button->setImage([second] { return resImage(second); },
                         type == kSelectAllType ? ui::Control::Selected : ui::Control::Highlighted);
    }
    if (const char* background = kind.background)
        button->setBackgroundImage([background] { return resImage(background); }, ui::Control::Highlighted);
    button->setTitleColor(QColor::fromRgbF(0.42352941f, 0.42352941f, 0.42352941f, 1.0f));
    if (type == kSeparatorType)
        button->setEnabled(false);
    return button;
}

QImage PageHeadView::PageHeadViewResImage(const QString& name)
{
    const QImage shipped = ui::Image::named(QStringLiteral("PageHeadView.bundle/") + name);
    return shipped.isNull() ? PageHeadArtwork::draw(name, sizeForImage(name)) : shipped;
}

QList<ui::View*> PageHeadView::leftViews() const { return liveItems(m_leftViews); }

QList<ui::View*> PageHeadView::rightViews() const { return liveItems(m_rightViews); }
