/*
 * Shows a box of texts and buttons over a host view and reports which button was chosen. present
 * attaches the popup and has build lay out the box from the stored texts; changing them while it
 * shows builds the box anew. A tap goes to clickedButton and then to
 * dismissWithClickedButtonIndex, which ends in didDismiss and removal. Those two hooks belong to
 * the subclass and may delete the popup, so a QPointer is checked after each.
 */
#include "ui/PopupView.h"

#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Touch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

namespace ui {

namespace {

constexpr qreal kBoxWidth = 280;
constexpr qreal kButtonHeight = 44;
constexpr qreal kPadding = 16;
const QColor kBlue(0x00, 0x7A, 0xFF);
const QColor kRed(0xFF, 0x3B, 0x30);
const QColor kDimmed(0, 0, 0, 100);

// The box is a plain rounded panel; it swallows taps so that they do not reach the backdrop.
class Panel : public View {
public:
    using View::View;
    void touchesBegan(const Touch&) override {}
    void touchesEnded(const Touch&) override {}

protected:
    void draw(QPainter* painter, const QRectF& rect) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xF7, 0xF7, 0xF7, 245));
        painter->drawRoundedRect(rect, 10, 10);
    }
};

qreal textHeight(const QFont& font, const QString& text, qreal width)
{
    if (text.isEmpty())
        return 0;
    // The height of 1e5 only gives the wrapped text room to grow; the result is what it really
    // takes.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e5), Qt::TextWordWrap, text).height();
}

} // namespace

PopupView::PopupView()
{
    setBackgroundColor(kDimmed);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void PopupView::setModal(bool modal)
{
    m_modal = modal;
    setBackgroundColor(modal ? kDimmed : QColor(Qt::transparent));
}

View* PopupView::hitTest(const QPointF& point)
{
    View* hit = View::hitTest(point);
    // Only a hit on the backdrop itself is let through; the box and its buttons keep their touches
    // even when the popup is not modal.
    return hit == this && !m_modal ? nullptr : hit;
}

void PopupView::setTitle(const QString& title)
{
    m_title = title;
    if (m_shown)
        build();
}

void PopupView::setMessage(const QString& message)
{
    m_message = message;
    if (m_shown)
        build();
}

int PopupView::addButtonWithTitle(const QString& title)
{
    m_buttonTitles.append(title);
    if (m_shown)
        build();
    // The index counts hidden buttons too, and stays valid because titles are only ever appended.
    return int(m_buttonTitles.size()) - 1;
}

QString PopupView::buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }

// Null for an index out of range, for a hidden button and before the box is built.
Button* PopupView::buttonAtIndex(int index) const { return m_buttons.value(index, nullptr); }

void PopupView::present(View* host)
{
    if (m_shown || !host)
        return;
    m_shown = true;
    // Has to come before build, which centres the box in these bounds.
    setFrame(host->bounds());
    host->addSubview(this);
    build();
    // Set outside the animation, so that the fade has 0 to start from.
    setAlpha(0);
    Animation::animate(0.2, [this] { setAlpha(1); });
}

void PopupView::build()
{
    // The labels and buttons go with the box that holds them, so the button pointers must be
    // dropped too. On the first build the box is null and the delete does nothing.
    delete m_box;
    m_buttons.clear();
    auto* box = new Panel;
    m_box = box;

    const qreal inner = kBoxWidth - 2 * kPadding;
    qreal y = kPadding;
    if (!m_title.isEmpty()) {
        auto* label = new Label;
        label->setFont(Font::boldSystemFont(17));
        label->setNumberOfLines(0);
        label->setTextAlignment(Qt::AlignHCenter);
        label->setText(m_title);
        const qreal h = textHeight(label->font(), m_title, inner);
        label->setFrame(QRectF(kPadding, y, inner, h));
        box->addSubview(label);
        y += h + 6;
    }
    if (!m_message.isEmpty()) {
        auto* label = new Label;
        label->setFont(Font::systemFont(14));
        label->setNumberOfLines(0);
        label->setTextAlignment(Qt::AlignHCenter);
        label->setText(m_message);
        const qreal h = textHeight(label->font(), m_message, inner);
        label->setFrame(QRectF(kPadding, y, inner, h));
        box->addSubview(label);
        y += h;
    }
    // With a title 20 high and a message 17 high, y goes 16, 42, 59 and here 75; a single row of
    // buttons then makes the box 119 high.
    y += kPadding;

    // Positions follow the buttons that show, while taps report the index in the full list.
    QList<int> shown;
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (isButtonShown(i))
            shown.append(i);
    }
    const bool stacked = stacksButtons();
    for (int n = 0; n < shown.size(); ++n) {
        const int index = shown[n];
        auto* button = new Button;
        button->titleLabel()->setFont(isBold(index) ? Font::boldSystemFont(17) : Font::systemFont(17));
        button->setTitle(m_buttonTitles[index]);
        button->setTitleColor(isDestructive(index) ? kRed : kBlue);
        button->setTitleColor(QColor(0x99, 0x99, 0x99), Control::Highlighted);
        // Stacked buttons take the whole width, one row each; otherwise they share a row in
        // halves, at x = 0 and 140.
        const QRectF frame = stacked ? QRectF(0, y + n * kButtonHeight, kBoxWidth, kButtonHeight)
                                     : QRectF(n * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight);
        button->setFrame(frame);
        auto* line = new View(QRectF(frame.left(), frame.top(), frame.width(), 0.5));
        line->setBackgroundColor(QColor(0xC8, 0xC7, 0xCC));
        box->addSubview(line);
        box->addSubview(button);
        QPointer<PopupView> self(this);
        button->addTarget(Control::TouchUpInside, [self, index] {
            if (!self)
                return;
            // If the subclass already dismisses the popup in here, the call below finds it
            // dismissed and does nothing.
            self->clickedButton(index);
            if (self)
                self->dismissWithClickedButtonIndex(index, true);
        });
        if (index == escapeIndex())
            EscapeKey::answerWith(button);
        // Fills the gaps left by hidden buttons: with 0 and 2 shown, the list is button, null,
        // button.
        while (m_buttons.size() <= index)
            m_buttons.append(nullptr);
        m_buttons[index] = button;
    }
    const qreal buttons = shown.isEmpty() ? 0 : stacked ? shown.size() * kButtonHeight : kButtonHeight;
    const qreal height = y + buttons;
    QRectF frame(0, 0, kBoxWidth, height);
    frame.moveCenter(bounds().center());
    box->setFrame(frame);
    // All four margins give way, so the box keeps its size and its place in the middle when the
    // popup is resized.
    box->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(box);
}

void PopupView::touchesEnded(const Touch& touch)
{
    if (touch.view != this)
        return;
    const int index = backdropIndex();
    if (index < 0)
        return;
    QPointer<PopupView> self(this);
    clickedButton(index);
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void PopupView::dismissWithClickedButtonIndex(int index, bool animated)
{
    // A second call, such as one during the fade, is ignored, so didDismiss runs at most once.
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_shown = false;
    setUserInteractionEnabled(false);
    QPointer<PopupView> self(this);
    auto finish = [self, index](bool) {
        if (!self)
            return;
        self->didDismiss(index);
        if (self) {
            self->removeFromSuperview();
            // Deletion waits for the event loop, because this can run inside the tap handler of
            // one of the popup's own buttons.
            self->deleteLater();
        }
    };
    if (animated)
        Animation::animate(
            0.2, [this] { setAlpha(0); }, finish);
    else
        finish(true);
}

} // namespace ui
