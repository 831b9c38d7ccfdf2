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
    // An empty source goes back to the key window's root view.
    static void setViewSource(std::function<ui::View*()> source);
};
