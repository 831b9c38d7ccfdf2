#pragma once

#include <functional>

namespace ui {
class View;
}

// The view of the application's root screen, which full-screen tips and dialogs cover. The
// application shell installs the source of its root screen's view at start-up; until then (and
// in tests) the key window's root view stands in. Null when there is no window either.
class RootScreen {
public:
    RootScreen() = delete;

    static ui::View* view();
    // Whether that view is in the window for the user: in a window's views and not covered by a
    // full-screen page presented over it, which takes its place in the window meanwhile.
    static bool isInWindow();
    // An empty source goes back to the key window's root view.
    static void setViewSource(std::function<ui::View*()> source);
};
