/*
 * Builds the share menu's panel and runs its opening and closing slides. Targets must be added and
 * the delegate set before show(), because the panel is laid out there from m_menus and the
 * delegate's answers. A tap on a target or on cancel only records its outcome in m_selectIndex and
 * starts close(); didClose() reads that value after the slide, tells the delegate and removes the
 * sheet.
 */
#include "screens/share/SharedMenuSheet.h"

#include "screens/share/SharedMenuSheetDelegate.h"
#include "screens/share/UIButtonMenu.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <QPointer>

namespace {

constexpr qreal kItemWidth = 70;
constexpr qreal kItemHeight = 100;

} // namespace

SharedMenuSheet::SharedMenuSheet()
    : m_menuTextFont(ui::Font::boldSystemFont(13))
{
}

void SharedMenuSheet::addMenuImg(const QImage& image, const QString& title) { m_menus.append(MenuItem{image, title}); }

bool SharedMenuSheet::show()
{
    ui::Window* window = ui::Window::keyWindow();
    if (!window)
        return false;
    m_isClose = false;
    // The frame comes first: the cover and the panel below are both sized from it.
    setFrame(window->rootView()->bounds());
    setBackgroundColor(Qt::transparent);
    window->rootView()->addSubview(this);

    const qreal W = width();
    const qreal H = height();
    // Added before the panel, so it lies beneath it and takes the taps that land outside.
    auto* cover = new ui::Button(QRectF(0, 0, W, H));
    cover->addTarget(ui::Control::TouchUpInside, [this] { cancelAction(); }, this);
    addSubview(cover);
    m_menuMainView = meunMainView(bounds());
    const qreal h = m_menuMainView->height();
    // The panel starts below the edge and slides up onto it.
    ui::Animation::performWithoutAnimation([&] { m_menuMainView->setFrame(0, H, W, h); });
    addSubview(m_menuMainView);
    ui::Animation::animate(kSlideSeconds, [&] { m_menuMainView->setFrame(0, H - h, W, h); });
    return true;
}

ui::View* SharedMenuSheet::meunMainView(const QRectF& rect)
{
    const qreal W = rect.width();
    auto* container = new ui::View;
    auto* background = new ui::ImageView;
    const QImage bg = ui::Image::named(QStringLiteral("menuBg.png"));
    background->setImage(bg);
    // Without the bundle's picture a flat colour stands in, opaque: a see-through one let the
    // lyric lines beneath show through the panel from its top edge down.
    if (bg.isNull())
        background->setBackgroundColor(QColor(0x22, 0x22, 0x22));
    container->addSubview(background);

    // The width left by three items is split into four equal gaps. At W = 610 the gap is (610 -
    // 210) / 4 = 100, so the columns start at x 100, 270 and 440.
    const qreal gap = (W - 3 * kItemWidth) / 4;
    qreal y = 20;
    for (int i = 0; i < m_menus.size(); ++i) {
        // A new row starts at indexes 3, 6 and so on. With four targets the fourth sits at y 20 +
        // 105 = 125, and the cancel button goes to 125 + 110 = 235.
        if (i > 0 && i % 3 == 0)
            y += kItemHeight + 5;
        const int column = i % 3;
        auto* item = new UIButtonMenu(QRectF(gap + column * (kItemWidth + gap), y, kItemWidth, kItemHeight));
        item->layoutParts();
        ui::Button* button = item->btn();
        button->setTag(i);
        button->setImage(m_menus.at(i).img);
        button->addTarget(ui::Control::TouchUpInside, [this, i] { menuBtnAction(i); }, this);
        button->setFrame(5, 5, 60, 60);
        // The delegate may change the item here, but the label's text, colour, font and alignment
        // are set afterwards and override what it does to them.
        if (auto* d = m_delegate.get())
            d->buttonView(item, i);
        item->addSubview(button);
        ui::Label* label = item->label();
        label->setText(m_menus.at(i).title);
        label->setTextColor(Qt::white);
        label->setFont(m_menuTextFont);
        label->setTextAlignment(Qt::AlignCenter);
        item->addSubview(label);
        container->addSubview(item);
    }
    y += kItemHeight + 10;
    m_cancelButton = makeCancelBtn();
    ui::EscapeKey::answerWith(m_cancelButton);
    const QSizeF size = m_cancelButton->size();
    m_cancelButton->setFrame((W - size.width()) / 2, y, size.width(), size.height());
    container->addSubview(m_cancelButton);
    y += size.height() + 15;
    // The height is the sum of what is stacked above: two targets and the default 50 pt button
    // give 130 + 50 + 15 = 195.
    background->setFrame(0, 0, W, y);
    container->setFrame(0, 0, W, y);
    return container;
}

ui::Button* SharedMenuSheet::makeCancelBtn()
{
    ui::Button* button = nullptr;
    if (auto* d = m_delegate.get())
        button = d->cancelBtn();
    if (!button) {
        button = new ui::Button(QRectF(0, 0, 250, 50));
        const QImage bg = ui::Image::named(QStringLiteral("cancelBlackBtn.png"));
        button->setBackgroundImage(bg);
        if (bg.isNull())
            button->setBackgroundColor(QColor(0x11, 0x11, 0x11));
        button->titleLabel()->setFont(ui::Font::boldSystemFont(19));
        button->setTitle(QStringLiteral("取   消"));
        button->setTitleColor(Qt::white);
    }
    // A button from the delegate gets the same action, so it closes the sheet without the delegate
    // wiring it.
    button->addTarget(ui::Control::TouchUpInside, [this] { cancelAction(); }, this);
    return button;
}

void SharedMenuSheet::menuBtnAction(int index)
{
    m_selectIndex = quint32(index);
    close();
}

void SharedMenuSheet::cancelAction()
{
    m_selectIndex = kCancelled;
    close();
}

void SharedMenuSheet::close()
{
    // A second tap during the slide must not start another one, or didClose() would run twice.
    // Without a panel the sheet was never shown.
    if (m_isClose || !m_menuMainView)
        return;
    m_isClose = true;
    QPointer<SharedMenuSheet> self(this);
    const QRectF shown = m_menuMainView->frame();
    ui::Animation::animate(
        kSlideSeconds, [&] { m_menuMainView->setFrame(0, height(), shown.width(), shown.height()); },
        [self](bool) {
            if (self)
                self->didClose();
        });
}

// The choice is told while the sheet is still on screen, then the sheet goes; the delegate may
// drop the sheet meanwhile.
void SharedMenuSheet::didClose()
{
    const QPointer<SharedMenuSheet> self(this);
    if (m_selectIndex != kCancelled)
        if (auto* d = m_delegate.get())
            d->clickMenuAtIndex(int(m_selectIndex));
    if (!self)
        return;
    removeFromSuperview();
    deleteLater();
}
