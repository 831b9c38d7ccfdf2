#include "ui/TextField.h"

#include "ui/Font.h"
#include "ui/Scene.h"
#include "ui/Touch.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace ui {

namespace {
const QChar kBullet(0x25CF);
} // namespace

TextField::TextField(const QRectF& frame)
    : Control(frame)
    , m_font(Font::systemFont(17))
{
}

void TextField::setText(const QString& text)
{
    m_text = text;
    update();
}

void TextField::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    update();
}

void TextField::setFont(const QFont& font)
{
    m_font = font;
    update();
}

void TextField::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

void TextField::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    update();
}

void TextField::setBorderStyle(BorderStyle style)
{
    m_border = style;
    update();
}

void TextField::setBackground(const QImage& image)
{
    m_background = image;
    update();
}

QString TextField::displayText() const { return m_secure ? QString(m_text.size(), kBullet) : m_text; }

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (TextFieldDelegate* d = delegate(); d && !d->textFieldShouldBeginEditing(this))
        return false;
    return Control::becomeFirstResponder();
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (TextFieldDelegate* d = delegate(); d && !d->textFieldShouldEndEditing(this))
        return false;
    return Control::resignFirstResponder();
}

void TextField::didBecomeFirstResponder()
{
    update();
    QPointer<TextField> alive(this);
    sendActionsForControlEvents(EditingDidBegin);
    if (alive && delegate())
        delegate()->textFieldDidBeginEditing(this);
}

void TextField::didResignFirstResponder()
{
    m_preedit.clear();
    update();
    QPointer<TextField> alive(this);
    sendActionsForControlEvents(EditingDidEnd);
    if (alive && delegate())
        delegate()->textFieldDidEndEditing(this);
}

void TextField::replace(int location, int length, const QString& replacement)
{
    if (TextFieldDelegate* d = delegate(); d && !d->shouldChangeCharacters(this, location, length, replacement))
        return;
    m_text.replace(location, length, replacement);
    update();
    sendActionsForControlEvents(EditingChanged);
}

void TextField::insertText(const QString& text)
{
    if (!text.isEmpty())
        replace(int(m_text.size()), 0, text);
}

void TextField::deleteBackward()
{
    if (m_text.isEmpty())
        return;
    // A character outside the basic plane is two UTF-16 units; delete both.
    const int size = int(m_text.size());
    const int length =
        size >= 2 && m_text.at(size - 1).isLowSurrogate() && m_text.at(size - 2).isHighSurrogate() ? 2 : 1;
    replace(size - length, length, QString());
}

void TextField::keyPressed(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace: deleteBackward(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QPointer<TextField> alive(this);
        if (TextFieldDelegate* d = delegate())
            d->textFieldShouldReturn(this);
        if (alive)
            sendActionsForControlEvents(EditingDidEndOnExit);
        return;
    }
    default: break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && !typed.at(0).isNull() && typed.at(0).isPrint())
        insertText(typed);
}

void TextField::inputMethodInput(QInputMethodEvent* event)
{
    m_preedit = event->preeditString();
    if (!event->commitString().isEmpty())
        insertText(event->commitString());
    update();
}

void TextField::touchesEnded(const Touch& touch)
{
    const bool tracking = isTracking();
    Control::touchesEnded(touch);
    if (tracking && pointInside(touch.locationIn(this)))
        becomeFirstResponder();
}

QRectF TextField::textRect(const QRectF& rect) const
{
    const qreal pad = m_border == BorderStyle::None ? 0 : 7;
    return rect.adjusted(pad, 0, -pad, 0);
}

void TextField::draw(QPainter* painter, const QRectF& rect)
{
    if (!m_background.isNull())
        painter->drawImage(rect, m_background);
    switch (m_border) {
    case BorderStyle::None: break;
    case BorderStyle::Line:
        painter->setPen(QPen(Qt::black, 1));
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case BorderStyle::Bezel:
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
        break;
    case BorderStyle::RoundedRect:
        painter->setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter->setBrush(Qt::NoBrush);
        break;
    }
    drawText(painter, textRect(rect));
}

void TextField::drawText(QPainter* painter, const QRectF& area)
{
    const int flags = int(m_alignment) | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setFont(m_font);
    const QString shown = displayText() + m_preedit;
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    if (shown.isEmpty()) {
        painter->setPen(QColor(0xB3, 0xB3, 0xB3));
        painter->drawText(area, flags, m_placeholder);
    } else {
        painter->setPen(m_color);
        painter->drawText(area, flags, shown);
    }
    if (isFirstResponder()) {
        // The caret sits after the text.
        const QFontMetricsF metrics(m_font);
        const QRectF used = metrics.boundingRect(area, flags, shown);
        const qreal x = shown.isEmpty() ? (m_alignment & Qt::AlignRight         ? area.right() - 2
                                               : m_alignment & Qt::AlignHCenter ? area.center().x()
                                                                                : area.left())
                                        : used.right() + 1;
        painter->fillRect(QRectF(x, area.center().y() - metrics.height() / 2, 2, metrics.height()),
                          QColor(0x42, 0x6B, 0xF2));
    }
    painter->restore();
}

} // namespace ui
