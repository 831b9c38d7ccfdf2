#pragma once

#include "ui/Control.h"
#include "ui/TextFieldDelegate.h"
#include "ui/WeakDelegate.h"

#include <QFont>
#include <QImage>

namespace ui {

// One line of editable text. A tap makes it the first responder; typed keys and input-method
// text then edit it at its end, each change asked of the delegate and announced as
// EditingChanged. Return asks textFieldShouldReturn and sends EditingDidEndOnExit. Setting the
// text from code sends nothing. The desktop's keys work as in any text box: Tab and Shift+Tab go
// to the next and previous field of the form, Ctrl+A selects the whole text (typing, Backspace
// or a paste then replaces it), and Ctrl+C, Ctrl+X and Ctrl+V go through the system clipboard;
// a secure field's text never goes there. A field may show a clear button at its right end while
// it holds text: a tap on it empties the field (when the delegate lets it) and the field edits.
class TextField : public Control {
    Q_OBJECT
public:
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    // When the clear button shows (never while the field is empty).
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

    explicit TextField(const QRectF& frame = QRectF());

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& placeholder);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle style);
    QImage background() const { return m_background; }
    void setBackground(const QImage& image);
    bool isEditing() const { return isFirstResponder(); }
    ViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(ViewMode mode);
    bool isClearButtonShown() const;
    // The clear button's area in the field's coordinates, the size of a fingertip.
    QRectF clearButtonRect() const;

    TextFieldDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate.set(delegate); }

    // Typing at the end of the text, as the keyboard does.
    void insertText(const QString& text);
    void deleteBackward();
    // The text as drawn: bullets for secure entry.
    QString displayText() const;
    // The whole text is selected (Ctrl+A); the next edit replaces it.
    bool isAllSelected() const { return m_allSelected; }
    void selectAll();
    void copy() const;
    void cut();
    void paste();

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyPressed(QKeyEvent* event) override;
    void inputMethodInput(QInputMethodEvent* event) override;
    void touchesEnded(const Touch& touch) override;

protected:
    // Draws the text, or the placeholder when empty, inside area, and the caret while editing.
    virtual void drawText(QPainter* painter, const QRectF& area);
    // What an input method is composing, not yet part of the text.
    QString preeditText() const { return m_preedit; }
    // Whether pasted line breaks stay (several lines) or the lines join into one.
    virtual bool acceptsLineBreaks() const { return false; }
    static QColor selectionColor() { return QColor(0x42, 0x6B, 0xF2, 90); }
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    void replace(int location, int length, const QString& replacement);
    // The clear button's tap: empties the text past the delegate's character check.
    void clearByButton();
    void drawClearButton(QPainter* painter) const;
    bool editKey(QKeyEvent* event);
    void setAllSelected(bool selected);
    // The field Tab (forward) or Shift+Tab moves to: the next one of the form in the order of the
    // view tree, round at the end. The form is the nearest superview holding another field that
    // shows and takes touches; null when there is none.
    TextField* neighbourInForm(bool forward) const;
    bool showsOnScreen() const;
    QRectF textRect(const QRectF& rect) const;

    QString m_text;
    QString m_placeholder;
    QString m_preedit;
    QFont m_font;
    QColor m_color = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_secure = false;
    bool m_allSelected = false;
    BorderStyle m_border = BorderStyle::None;
    ViewMode m_clearButtonMode = ViewMode::Never;
    QImage m_background;
    WeakDelegate<TextFieldDelegate> m_delegate;
};

} // namespace ui
