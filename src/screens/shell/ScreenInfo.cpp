/*
 * Reads the key window afresh on each call and stores nothing, so a rotation shows in the next
 * answer.
 */
#include "screens/shell/ScreenInfo.h"

#include "ui/View.h"
#include "ui/Window.h"

bool ScreenInfo::isPortrait()
{
    const ui::Window* window = ui::Window::keyWindow();
    return window && window->isPortrait();
}

int ScreenInfo::width() { return isPortrait() ? int(ui::Window::kShortSide) : int(ui::Window::kLongSide); }

int ScreenInfo::height() { return isPortrait() ? int(ui::Window::kLongSide) : int(ui::Window::kShortSide); }

void ScreenInfo::setWindowTouches(bool enabled)
{
    if (ui::Window* window = ui::Window::keyWindow())
        window->rootView()->setUserInteractionEnabled(enabled);
}

bool ScreenInfo::windowTouches()
{
    const ui::Window* window = ui::Window::keyWindow();
    // Without a window touches count as enabled; a setWindowTouches call made then has no effect
    // and is not remembered.
    return !window || window->rootView()->isUserInteractionEnabled();
}
