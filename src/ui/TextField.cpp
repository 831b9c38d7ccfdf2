/*
 * Edits a text whose caret stays at the end and whose selection is all or nothing, so one flag,
 * m_allSelected, describes it. Typing, input methods, deleting, cutting and pasting all go through
 * replace, where the delegate may refuse the change and EditingChanged is sent. Taking and giving
 * up the focus asks the delegate first as well. Action handlers and delegates may delete the
 * field, so code that goes on after calling them often checks a QPointer first.
 */
#include "ui/TextField.h"

#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/Scene.h"
#include "ui/Touch.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace ui {

namespace {
const QChar kBullet(0x25CF);
constexpr qreal kClearButtonWidth = 30;
constexpr qreal kClearCircle = 16;
} // namespace

TextField::TextField(const QRectF& frame)
    : Control(frame)
    , m_font(Font::systemFont(17))
{
}

// Setting the text from code neither asks the delegate nor sends EditingChanged, so a handler of
// that event can call it without setting itself off again.
void TextField::setText(const QString& text)
{
    m_text = text;
    m_allSelected = false;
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
    // Keeps the horizontal part only; drawText adds the vertical centring itself.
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

void TextField::setClearButtonMode(ViewMode mode)
{
    m_clearButtonMode = mode;
    update();
}

bool TextField::isClearButtonShown() const
{
    if (m_text.isEmpty())
        return false;
    switch (m_clearButtonMode) {
    case ViewMode::Never: return false;
    case ViewMode::WhileEditing: return isEditing();
    case ViewMode::UnlessEditing: return !isEditing();
    case ViewMode::Always: return true;
    }
    return false;
}

// Shared by drawing and touch handling, so the button is hit where it is seen. In a bordered field
// 200 wide the text area ends at 193, and the button spans 163 to 193.
QRectF TextField::clearButtonRect() const
{
    const QRectF inner = textRect(bounds());
    return QRectF(inner.right() - kClearButtonWidth, inner.top(), kClearButtonWidth, inner.height());
}

// Asks textFieldShouldClear rather than shouldChangeCharacters, which is why it does not go
// through replace.
void TextField::clearByButton()
{
    if (TextFieldDelegate* d = delegate(); d && !d->textFieldShouldClear(this))
        return;
    m_text.clear();
    m_allSelected = false;
    update();
    sendActionsForControlEvents(EditingChanged);
}

// One bullet stands for one UTF-16 unit, so a character outside the basic plane shows as two.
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

// False means the delegate refused and the field keeps the focus; editKey relies on this to stay
// put.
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
    // A handler of EditingDidBegin may delete the field, so the delegate is reached only if it is
    // still there.
    QPointer<TextField> alive(this);
    sendActionsForControlEvents(EditingDidBegin);
    if (alive && delegate())
        delegate()->textFieldDidBeginEditing(this);
}

void TextField::didResignFirstResponder()
{
    // Text an input method has not committed yet is dropped, not added to the field.
    m_preedit.clear();
    m_allSelected = false;
    update();
    QPointer<TextField> alive(this);
    sendActionsForControlEvents(EditingDidEnd);
    if (alive && delegate())
        delegate()->textFieldDidEndEditing(this);
}

// Location and length count UTF-16 units. The delegate sees the change before it is made, and its
// refusal leaves the text and the selection as they were.
void TextField::replace(int location, int length, const QString& replacement)
{
    if (TextFieldDelegate* d = delegate(); d && !d->shouldChangeCharacters(this, location, length, replacement))
        return;
    m_text.replace(location, length, replacement);
    m_allSelected = false;
    update();
    sendActionsForControlEvents(EditingChanged);
}

// With "abc" in the field, typing "x" calls replace(0, 3, "x") when all is selected and replace(3,
// 0, "x") otherwise.
void TextField::insertText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_allSelected)
        replace(0, int(m_text.size()), text);
    else
        replace(int(m_text.size()), 0, text);
}

void TextField::deleteBackward()
{
    if (m_text.isEmpty())
        return;
    if (m_allSelected) {
        replace(0, int(m_text.size()), QString());
        return;
    }
    // A character outside the basic plane is two UTF-16 units; delete both.
    const int size = int(m_text.size());
    // For a letter followed by such a pair, size is 3 and length 2, so replace(1, 2) leaves the
    // letter. Deleting one unit would leave half a character behind.
    const int length =
        size >= 2 && m_text.at(size - 1).isLowSurrogate() && m_text.at(size - 2).isHighSurrogate() ? 2 : 1;
    replace(size - length, length, QString());
}

void TextField::setAllSelected(bool selected)
{
    // An empty text cannot be selected, so m_allSelected set from here implies there is something
    // to replace.
    selected = selected && !m_text.isEmpty();
    if (selected == m_allSelected)
        return;
    m_allSelected = selected;
    update();
}

void TextField::selectAll() { setAllSelected(true); }

// A secure field's text stays out of the clipboard, where every other program can read it.
void TextField::copy() const
{
    if (!m_allSelected || m_secure)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_text);
}

void TextField::cut()
{
    // Tests the same conditions as copy, which returns silently: without this the text would be
    // removed but not copied.
    if (!m_allSelected || m_secure)
        return;
    copy();
    replace(0, int(m_text.size()), QString());
}

void TextField::paste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text = clipboard ? clipboard->text() : QString();
    // The pairs have to go first, or each would turn into two line breaks. In a one-line field
    // "a\r\n\r\nb" becomes "a b", as empty lines are skipped.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!acceptsLineBreaks()) // one line: the lines of the clipboard join with a space
        text = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    insertText(text);
}

// Returns true when the key is used up, and keyPressed then does nothing more with it.
bool TextField::editKey(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier; both go backward.
        const bool forward = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // This field ends its editing as on any other way out, so its delegate hears of it.
        TextField* next = neighbourInForm(forward);
        // The order matters: if this field may not end its editing, the next one is not asked, and
        // if the next one refuses, this field takes the focus back.
        if (next && resignFirstResponder() && !next->becomeFirstResponder())
            becomeFirstResponder();
        // Used up even with no field to go to.
        return true;
    }
    if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else
        return false;
    return true;
}

void TextField::keyPressed(QKeyEvent* event)
{
    if (editKey(event))
        return;
    switch (event->key()) {
    case Qt::Key_Backspace: deleteBackward(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The delegate may well close the form on Return and delete the field. Its answer is not
        // used: EditingDidEndOnExit goes out either way.
        QPointer<TextField> alive(this);
        if (TextFieldDelegate* d = delegate())
            d->textFieldShouldReturn(this);
        if (alive)
            sendActionsForControlEvents(EditingDidEndOnExit);
        return;
    }
    // The caret cannot move within the text, so these keys just drop the selection.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: setAllSelected(false); return;
    case Qt::Key_Escape:
        // Escape closes the dialog or panel the field is in, as its Cancel would; with none to
        // close it only drops the selection.
        if (viewScene() && EscapeKey::frontmostControl(*viewScene()))
            event->ignore();
        else
            setAllSelected(false);
        return;
    default: break;
    }
    // Keys without text, such as modifiers, and control characters insert nothing.
    const QString typed = event->text();
    if (!typed.isEmpty() && !typed.at(0).isNull() && typed.at(0).isPrint())
        insertText(typed);
}

bool TextField::showsOnScreen() const
{
    if (!isEnabled())
        return false;
    // One hidden, disabled or transparent ancestor is enough to rule the field out.
    for (const View* v = this; v; v = v->superview())
        if (v->isHidden() || !v->isUserInteractionEnabled() || v->alpha() < 0.01)
            return false;
    // Covered by a dialog or a page over it, it is not part of what the user fills in now.
    const Scene* scene = viewScene();
    const View* hit = scene ? scene->hitTest(convertPoint(bounds().center(), nullptr)) : nullptr;
    // The hit may be a view inside the field, which counts as the field itself.
    return hit && hit->isDescendantOf(this);
}

// Climbs until an ancestor holds this field and at least one more. Fields grouped in one panel are
// thus cycled among themselves before any outside it are considered.
TextField* TextField::neighbourInForm(bool forward) const
{
    for (const View* form = superview(); form; form = form->superview()) {
        QList<TextField*> fields;
        QList<const View*> pending{form};
        while (!pending.isEmpty()) { // depth first, in the order the views were added
            const View* v = pending.takeFirst();
            // This field is taken in unconditionally, so that indexOf below finds it.
            if (auto* field = qobject_cast<TextField*>(const_cast<View*>(v)); field && (field == this || field->showsOnScreen()))
                fields.append(field);
            const QList<View*> children = v->subviews();
            // Prepending from the last child to the first leaves them in their own order at the
            // head of the list.
            for (qsizetype i = children.size(); i-- > 0;)
                pending.prepend(children.at(i));
        }
        if (fields.size() < 2)
            continue;
        const qsizetype at = fields.indexOf(const_cast<TextField*>(this));
        // Going back is a step of size - 1 around the ring: with three fields, back from 0 gives
        // (0 + 2) % 3 = 2, the last one.
        const qsizetype step = forward ? 1 : fields.size() - 1;
        return fields.at((at + step) % fields.size());
    }
    return nullptr;
}

void TextField::inputMethodInput(QInputMethodEvent* event)
{
    // Text still being composed is kept apart from m_text and drawn after it; only committed text
    // goes through insertText and the delegate.
    m_preedit = event->preeditString();
    if (!event->commitString().isEmpty())
        insertText(event->commitString());
    update();
}

void TextField::touchesEnded(const Touch& touch)
{
    // Both are read before Control handles the touch, since its handlers may change the state they
    // depend on.
    const bool tracking = isTracking();
    const bool onClearButton = isClearButtonShown() && clearButtonRect().contains(touch.locationIn(this));
    Control::touchesEnded(touch);
    if (!tracking || !pointInside(touch.locationIn(this)))
        return;
    setAllSelected(false);
    QPointer<TextField> alive(this);
    if (onClearButton)
        clearByButton();
    // Tapping the clear button also starts editing, provided the handlers it ran left the field
    // alive.
    if (alive)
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
        // The inset is half the pen's width, which keeps the outline inside the field; the bezel's
        // pen of 2 is inset by 1 for the same reason.
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case BorderStyle::Bezel:
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
        break;
    case BorderStyle::RoundedRect:
        painter->setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
        // The white fill covers the background image within the rounded border.
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter->setBrush(Qt::NoBrush);
        break;
    }
    QRectF area = textRect(rect);
    if (isClearButtonShown()) {
        // Ends the text area where the button begins, so a long text is clipped there instead of
        // running beneath it.
        area.setRight(clearButtonRect().left());
        drawClearButton(painter);
    }
    drawText(painter, area);
}

// A grey disc with a white cross, as the platform draws it.
void TextField::drawClearButton(QPainter* painter) const
{
    const QPointF centre = clearButtonRect().center();
    const qreal r = kClearCircle / 2;
    // Saved and restored so that the pen, brush and antialiasing do not carry over into drawText.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xB3, 0xB3, 0xB3));
    painter->drawEllipse(centre, r, r);
    painter->setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    // With a radius of 8 the arms reach 3.36 points from the centre, well inside the disc.
    const qreal arm = r * 0.42;
    painter->drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter->drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    painter->restore();
}

void TextField::drawText(QPainter* painter, const QRectF& area)
{
    const int flags = int(m_alignment) | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setFont(m_font);
    const QString shown = displayText() + m_preedit;
    painter->save();
    // Intersecting keeps a clip the painter already has; a text too long for the area is cut off
    // at its edge.
    painter->setClipRect(area, Qt::IntersectClip);
    if (shown.isEmpty()) {
        painter->setPen(QColor(0xB3, 0xB3, 0xB3));
        painter->drawText(area, flags, m_placeholder);
    } else {
        if (m_allSelected)
            painter->fillRect(QFontMetricsF(m_font).boundingRect(area, flags, shown), selectionColor());
        painter->setPen(m_color);
        painter->drawText(area, flags, shown);
    }
    if (isFirstResponder()) {
        // The caret sits after the text.
        const QFontMetricsF metrics(m_font);
        const QRectF used = metrics.boundingRect(area, flags, shown);
        // Without text the alignment alone places the caret, and at the right edge 2 points are
        // left for its width, or the clip would cut it away. With text ending at 60 it covers 61
        // to 63.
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
