#include "UiFixture.h"

#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/TextField.h"

#include <QKeyEvent>

namespace {

// Escape, as the keyboard sends it to the window.
void pressEscape(ui::Window* window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, modifiers, QStringLiteral("\x1b"));
    QApplication::sendEvent(window, &event);
}

// A dialog over the whole window with a Cancel button that answers Escape, counting its taps.
struct Dialog {
    ui::View* view;
    ui::Button* cancel;
    int cancelled = 0;
};

} // namespace

class EscapeKeyTest : public UiFixture {
protected:
    Dialog* addDialog(ui::View* to)
    {
        auto* view = new ui::View(QRectF(0, 0, 1024, 768));
        view->setBackgroundColor(QColor(0, 0, 0, 60));
        auto* cancel = new ui::Button(QRectF(400, 400, 102, 40));
        ui::EscapeKey::answerWith(cancel);
        view->addSubview(cancel);
        to->addSubview(view);
        dialogs.push_back(std::make_unique<Dialog>(Dialog{view, cancel}));
        Dialog* dialog = dialogs.back().get();
        cancel->addTarget(ui::Control::TouchUpInside, [dialog] { ++dialog->cancelled; });
        return dialog;
    }
    std::vector<std::unique_ptr<Dialog>> dialogs;
};

// Escape works the frontmost Cancel a tap could reach, once: a hidden dialog is passed over, while
// one whose Cancel is disabled or not marked still covers the one beneath; with Ctrl or Shift it
// is another key.
TEST_F(EscapeKeyTest, WorksTheFrontmostCancelThatCouldBeTapped)
{
    Dialog* back = addDialog(root());
    Dialog* front = addDialog(root());
    pressEscape(window.get());
    EXPECT_EQ(front->cancelled, 1);
    EXPECT_EQ(back->cancelled, 0);

    struct Case {
        const char* name;
        std::function<void()> change;
        int backCancelled;
    };
    const Case cases[] = {
        {"hidden", [&] { front->view->setHidden(true); }, 1},
        {"disabled", [&] { front->cancel->setEnabled(false); }, 0},
        {"not marked", [&] { ui::EscapeKey::answerWith(front->cancel, false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        front->view->setHidden(false);
        front->cancel->setEnabled(true);
        ui::EscapeKey::answerWith(front->cancel);
        back->cancelled = 0;
        c.change();
        pressEscape(window.get());
        EXPECT_EQ(back->cancelled, c.backCancelled);
        EXPECT_EQ(front->cancelled, 1);
    }

    // A page over both with no Cancel of its own: Escape closes nothing under it.
    front->view->setHidden(false);
    front->cancel->setEnabled(true);
    ui::EscapeKey::answerWith(front->cancel);
    auto* page = new ui::View(QRectF(0, 0, 1024, 768));
    root()->addSubview(page);
    pressEscape(window.get());
    page->removeFromSuperview();
    delete page;
    pressEscape(window.get(), Qt::ControlModifier);
    pressEscape(window.get(), Qt::ShiftModifier);
    EXPECT_EQ(front->cancelled, 1);
}

// A field being edited in a dialog closes it at Escape as its Cancel would, its text kept; with
// no Cancel to reach Escape only drops the field's selection.
TEST_F(EscapeKeyTest, AFieldBeingEditedClosesItsDialogOrDropsItsSelection)
{
    Dialog* dialog = addDialog(root());
    auto* field = new ui::TextField(QRectF(300, 200, 300, 40));
    dialog->view->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText(QStringLiteral("新建列表"));
    field->selectAll();
    pressEscape(window.get());
    EXPECT_EQ(dialog->cancelled, 1);
    EXPECT_EQ(field->text(), QStringLiteral("新建列表"));

    ui::EscapeKey::answerWith(dialog->cancel, false);
    ASSERT_TRUE(field->isAllSelected());
    pressEscape(window.get());
    EXPECT_FALSE(field->isAllSelected());
    EXPECT_EQ(dialog->cancelled, 1);
}
