#include "screens/shell/StartRefusal.h"

#include "ui/AlertView.h"
#include "ui/Window.h"

#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

ui::AlertView* shownAlert()
{
    ui::Window* window = ui::Window::keyWindow();
    if (!window)
        return nullptr;
    for (ui::View* view : window->overlayView()->subviews())
        if (auto* alert = qobject_cast<ui::AlertView*>(view))
            return alert;
    return nullptr;
}

} // namespace

// Started from a menu, a refused start has no other word than this box: it shows the reason in a
// window of its own, and the wait ends (so the process can exit) once the box is dismissed or the
// window closed.
TEST(StartRefusal, ShowsTheReasonUntilTheBoxOrItsWindowIsClosed)
{
    struct Case {
        const char* name;
        std::function<void(ui::AlertView*)> close;
    };
    const Case cases[] = {
        {"the button", [](ui::AlertView* alert) { alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false); }},
        {"the window", [](ui::AlertView*) { ui::Window::keyWindow()->close(); }},
    };
    const QString reason =
        QStringLiteral("Cannot lock the home /h: the lock file /h/mubixHD.lock cannot be written.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        bool visible = false;
        QTimer::singleShot(0, [&] {
            ui::AlertView* alert = shownAlert();
            ASSERT_NE(alert, nullptr);
            shown = alert->message();
            visible = ui::Window::keyWindow()->isVisible();
            c.close(alert);
        });
        StartRefusal::show(reason);
        EXPECT_EQ(shown, reason);
        EXPECT_TRUE(visible);
    }
}
