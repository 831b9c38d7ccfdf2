#include "UiFixture.h"

#include "ui/Renderer.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

using ui::Control;
using ui::TextField;

namespace {

// Refuses digits and more than six characters; records what it was told.
struct Guard : ui::TextFieldDelegate {
    QStringList calls;
    bool allowBegin = true;
    bool textFieldShouldBeginEditing(TextField*) override { return allowBegin; }
    void textFieldDidBeginEditing(TextField*) override { calls << "begin"; }
    void textFieldDidEndEditing(TextField*) override { calls << "end"; }
    bool shouldChangeCharacters(TextField* field, int, int length, const QString& replacement) override
    {
        for (QChar c : replacement) {
            if (c.isDigit())
                return false;
        }
        return field->text().size() - length + replacement.size() <= 6;
    }
    bool textFieldShouldReturn(TextField* field) override
    {
        calls << "return";
        field->resignFirstResponder();
        return true;
    }
};

class TextFieldTest : public UiFixture {
protected:
    void type(int key, const QString& text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.get(), &event);
    }
};

TEST_F(TextFieldTest, ATapStartsEditingAndTypedTextPassesTheDelegate)
{
    auto* field = new TextField(QRectF(100, 100, 300, 40));
    field->setBorderStyle(TextField::BorderStyle::RoundedRect);
    field->setPlaceholder(QStringLiteral("搜索"));
    Guard guard;
    field->setDelegate(&guard);
    int changes = 0;
    field->addTarget(Control::EditingChanged, [&] { ++changes; });
    root()->addSubview(field);

    tap(QPointF(200, 120));
    ASSERT_TRUE(field->isEditing());
    type(Qt::Key_A, QStringLiteral("a"));
    type(Qt::Key_1, QStringLiteral("1"));
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("周杰伦"));
    QApplication::sendEvent(window.get(), &chinese);
    EXPECT_EQ(field->text(), QStringLiteral("a周杰伦"));
    type(Qt::Key_B, QStringLiteral("bcd")); // would make seven
    EXPECT_EQ(field->text(), QStringLiteral("a周杰伦"));
    type(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a周杰"));
    EXPECT_EQ(changes, 3);

    type(Qt::Key_Return);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(guard.calls, (QStringList{"begin", "return", "end"}));
    // Keys without a first responder go nowhere.
    type(Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(field->text(), QStringLiteral("a周杰"));
    field->setDelegate(nullptr);
}

TEST_F(TextFieldTest, SecureEntryShowsBulletsAndTheDelegateMayRefuseToBegin)
{
    auto* field = new TextField(QRectF(0, 0, 200, 40));
    field->setSecureTextEntry(true);
    field->setText(QStringLiteral("pass"));
    EXPECT_EQ(field->displayText(), QString(4, QChar(0x25CF)));
    root()->addSubview(field);

    Guard guard;
    guard.allowBegin = false;
    field->setDelegate(&guard);
    tap(QPointF(50, 20));
    EXPECT_FALSE(field->isEditing());

    field->setDelegate(nullptr);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Deleting a character outside the basic plane removes both of its halves.
    field->setText(QStringLiteral("x") + QString::fromUcs4(U"\U0001F3B5"));
    field->deleteBackward();
    EXPECT_EQ(field->text(), QStringLiteral("x"));
    // Hiding the field ends its editing.
    field->setHidden(true);
    EXPECT_FALSE(field->isEditing());
}

// A text view keeps editing on Return: the line feed is typed, asked of the delegate like any
// other change, and the text wraps onto the lines below.
TEST_F(TextFieldTest, ATextViewTypesLineFeedsAndWrapsDownwards)
{
    auto* view = new ui::TextView(QRectF(100, 100, 200, 120));
    Guard guard;
    view->setDelegate(&guard);
    root()->addSubview(view);
    tap(QPointF(150, 150));
    ASSERT_TRUE(view->isEditing());
    type(Qt::Key_A, QStringLiteral("ab"));
    type(Qt::Key_Return);
    type(Qt::Key_C, QStringLiteral("c"));
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->text(), QStringLiteral("ab\nc"));
    EXPECT_TRUE(guard.calls.contains("begin"));
    EXPECT_FALSE(guard.calls.contains("return"));
    type(Qt::Key_Return); // a sixth character is refused
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    EXPECT_EQ(view->text(), QStringLiteral("ab\nc\n\n\n").left(6));

    // Each line of text leaves ink lower in the view than the one before.
    view->setDelegate(nullptr);
    view->resignFirstResponder();
    view->setText(QStringLiteral("first\nsecond\nthird"));
    const QImage image = ui::Renderer::render(view);
    auto inkRows = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    const int line = int(QFontMetricsF(view->font()).height());
    EXPECT_GT(inkRows(0, line), 0);
    EXPECT_GT(inkRows(line, 2 * line), 0);
    EXPECT_GT(inkRows(2 * line, 3 * line), 0);
    EXPECT_EQ(inkRows(3 * line + 2, image.height()), 0);
}

} // namespace
