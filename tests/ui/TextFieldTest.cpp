#include "UiFixture.h"

#include "ui/TextField.h"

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

} // namespace
