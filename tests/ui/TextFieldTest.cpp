#include "UiFixture.h"

#include "ui/Renderer.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

#include <QClipboard>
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
    // A key with Ctrl, as the keyboard sends it: the text is the control character.
    void ctrl(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(key - Qt::Key_A + 1)));
        QApplication::sendEvent(window.get(), &event);
    }
    void tab(bool backwards = false)
    {
        QKeyEvent event(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier, backwards ? QString() : QStringLiteral("\t"));
        QApplication::sendEvent(window.get(), &event);
    }
    static TextField* addField(ui::View* to, const QRectF& frame)
    {
        auto* field = new TextField(frame);
        to->addSubview(field);
        return field;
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

// The clear button shows by its mode, and only over text; a tap on it empties the field, unless
// the delegate refuses, and leaves it editing.
TEST_F(TextFieldTest, TheClearButtonShowsByItsModeAndATapOnItEmptiesTheField)
{
    using Mode = TextField::ViewMode;
    TextField* field = addField(root(), QRectF(100, 100, 300, 40));
    field->setText(QStringLiteral("abc"));
    const struct {
        Mode mode;
        bool idle, editing; // shown
    } cases[] = {{Mode::Never, false, false},
                 {Mode::WhileEditing, false, true},
                 {Mode::UnlessEditing, true, false},
                 {Mode::Always, true, true}};
    for (const auto& c : cases) {
        field->setClearButtonMode(c.mode);
        ASSERT_TRUE(field->resignFirstResponder());
        EXPECT_EQ(field->isClearButtonShown(), c.idle) << int(c.mode);
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(field->isClearButtonShown(), c.editing) << int(c.mode);
    }
    field->setText(QString());
    EXPECT_FALSE(field->isClearButtonShown());

    struct Clearing : ui::TextFieldDelegate {
        bool allow = false;
        bool textFieldShouldClear(TextField*) override { return allow; }
    } clearing;
    field->setDelegate(&clearing);
    field->setClearButtonMode(Mode::UnlessEditing);
    ASSERT_TRUE(field->resignFirstResponder());
    field->setText(QStringLiteral("abc"));
    int changes = 0;
    field->addTarget(Control::EditingChanged, [&] { ++changes; });
    const QPointF button = field->convertRect(field->clearButtonRect(), nullptr).center();
    tap(button);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_TRUE(field->isEditing());
    ASSERT_TRUE(field->resignFirstResponder());
    clearing.allow = true;
    tap(button);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(field->isEditing());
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

// Tab and Shift+Tab go round the fields of the form the editing field belongs to; a field that is
// hidden, or covered by the dialog, is not part of it, and a dialog's only field keeps the focus.
TEST_F(TextFieldTest, TabGoesRoundTheFieldsOfTheForm)
{
    TextField* search = addField(root(), QRectF(700, 20, 200, 40)); // the page's, under the dialog
    auto* veil = new ui::View(root()->bounds());
    root()->addSubview(veil);
    auto* dialog = new ui::View(QRectF(200, 200, 400, 300));
    veil->addSubview(dialog);
    auto* row = new ui::View(QRectF(0, 0, 400, 60)); // a field inside a row of its own
    dialog->addSubview(row);
    TextField* user = addField(row, QRectF(10, 10, 300, 40));
    TextField* password = addField(dialog, QRectF(10, 80, 300, 40));
    password->setSecureTextEntry(true);
    TextField* hidden = addField(dialog, QRectF(10, 150, 300, 40));
    hidden->setHidden(true);
    TextField* code = addField(dialog, QRectF(10, 220, 300, 40));

    ASSERT_TRUE(user->becomeFirstResponder());
    tab();
    EXPECT_TRUE(password->isEditing());
    tab();
    EXPECT_TRUE(code->isEditing()) << "the hidden field is skipped";
    tab();
    EXPECT_TRUE(user->isEditing()) << "round to the first; the covered search field is not in the form";
    tab(true);
    EXPECT_TRUE(code->isEditing());
    EXPECT_EQ(code->text(), QString()) << "Tab types nothing";
    EXPECT_FALSE(search->isEditing());

    // A dialog with one field: Tab leaves the focus where it is.
    veil->removeFromSuperview();
    delete veil;
    auto* lone = new ui::View(QRectF(200, 200, 400, 100));
    root()->addSubview(lone);
    auto* cover = new ui::View(root()->bounds()); // the dialog's veil hides the page's field
    root()->insertSubviewBelow(cover, lone);
    TextField* name = addField(lone, QRectF(10, 10, 300, 40));
    ASSERT_TRUE(name->becomeFirstResponder());
    tab();
    EXPECT_TRUE(name->isEditing());
}

// A tap on another field asks the one editing whether it may end: one that may ends (its form
// takes the highlight off its frame), one that may not keeps editing and the other does not begin.
TEST_F(TextFieldTest, AFieldTakesTheKeysOnlyWhenTheEditingOneMayEnd)
{
    struct Asked : ui::TextFieldDelegate {
        QStringList calls;
        bool allowEnd = true;
        bool textFieldShouldEndEditing(TextField* field) override
        {
            calls << "should end " + field->placeholder();
            return allowEnd;
        }
        void textFieldDidEndEditing(TextField* field) override { calls << "end " + field->placeholder(); }
        void textFieldDidBeginEditing(TextField* field) override { calls << "begin " + field->placeholder(); }
    };
    for (const bool allowEnd : {true, false}) {
        Asked asked;
        asked.allowEnd = allowEnd;
        TextField* message = addField(root(), QRectF(100, 100, 300, 40));
        message->setPlaceholder(QStringLiteral("message"));
        TextField* contact = addField(root(), QRectF(100, 200, 300, 40));
        contact->setPlaceholder(QStringLiteral("contact"));
        message->setDelegate(&asked);
        contact->setDelegate(&asked);
        ASSERT_TRUE(message->becomeFirstResponder());
        asked.calls.clear();

        tap(QPointF(200, 220));
        EXPECT_EQ(contact->isEditing(), allowEnd);
        EXPECT_EQ(message->isEditing(), !allowEnd);
        const QStringList expected = allowEnd
            ? QStringList{"should end message", "end message", "begin contact"}
            : QStringList{"should end message"};
        EXPECT_EQ(asked.calls, expected) << allowEnd;

        asked.allowEnd = true;
        for (TextField* field : {message, contact}) {
            field->setDelegate(nullptr);
            field->removeFromSuperview();
            delete field;
        }
    }
}

// Ctrl+A selects the whole text; typing, Backspace, a cut or a paste then replaces it. Copy, cut
// and paste use the system clipboard, each change still asked of the delegate; a secure field's
// text never reaches the clipboard.
TEST_F(TextFieldTest, SelectAllCopyCutAndPasteUseTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* field = addField(root(), QRectF(100, 100, 300, 40));
    Guard guard;
    field->setDelegate(&guard);
    ASSERT_TRUE(field->becomeFirstResponder());
    type(Qt::Key_A, QStringLiteral("abc"));

    clipboard->setText(QStringLiteral("before"));
    ctrl(Qt::Key_C);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << "nothing selected, nothing copied";
    ctrl(Qt::Key_A);
    EXPECT_TRUE(field->isAllSelected());
    ctrl(Qt::Key_C);
    EXPECT_EQ(clipboard->text(), QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    type(Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("x")) << "typing replaces the selection";
    EXPECT_FALSE(field->isAllSelected());
    ctrl(Qt::Key_V);
    EXPECT_EQ(field->text(), QStringLiteral("xabc")) << "a paste goes at the end";
    ctrl(Qt::Key_V);
    EXPECT_EQ(field->text(), QStringLiteral("xabc")) << "the delegate refuses a seventh character";
    ctrl(Qt::Key_A);
    ctrl(Qt::Key_X);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(clipboard->text(), QStringLiteral("xabc"));
    ctrl(Qt::Key_V);
    ctrl(Qt::Key_A);
    type(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString()) << "Backspace deletes the selection";

    // One line: the lines of the clipboard join with a space.
    clipboard->setText(QStringLiteral("ab\r\ncd\n"));
    ctrl(Qt::Key_V);
    EXPECT_EQ(field->text(), QStringLiteral("ab cd"));

    field->setDelegate(nullptr);
    field->setSecureTextEntry(true);
    field->setText(QStringLiteral("secret"));
    clipboard->setText(QStringLiteral("before"));
    ctrl(Qt::Key_A);
    ctrl(Qt::Key_C);
    ctrl(Qt::Key_X);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
    ctrl(Qt::Key_V);
    EXPECT_EQ(field->text(), QStringLiteral("before")) << "a paste into a password replaces its selection";

    // A text view keeps the clipboard's lines.
    auto* view = new ui::TextView(QRectF(100, 200, 300, 120));
    root()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    clipboard->setText(QStringLiteral("ab\r\ncd"));
    ctrl(Qt::Key_V);
    EXPECT_EQ(view->text(), QStringLiteral("ab\ncd"));
}

} // namespace

// A view that is the delegate of its own field is destroyed while the field is being edited:
// the field goes quietly, since an end-of-editing call would reach the view half destroyed.
TEST_F(TextFieldTest, AFormDestroyedWhileEditingIsNotToldOfTheEnd)
{
    struct Form : ui::TextFieldDelegate, ui::View {
        QStringList* calls;
        bool gone = false;
        explicit Form(QStringList* log) : ui::View(QRectF(0, 0, 400, 200)), calls(log)
        {
            auto* field = new TextField(QRectF(10, 10, 300, 40));
            field->setDelegate(this);
            addSubview(field);
        }
        ~Form() override { gone = true; }
        void textFieldDidEndEditing(TextField*) override { *calls << (gone ? "end after the form went" : "end"); }
    };
    QStringList calls;
    auto* form = new Form(&calls);
    root()->addSubview(form);
    tap(QPointF(100, 30));
    ASSERT_TRUE(window->viewScene()->firstResponder());
    delete form;
    EXPECT_EQ(window->viewScene()->firstResponder(), nullptr);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    type(Qt::Key_A, QStringLiteral("a")); // nothing left to take the key
}
