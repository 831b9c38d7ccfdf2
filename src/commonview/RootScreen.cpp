/*
 * Looks up the root view afresh on each call, from one installed function shared by the whole
 * process or else from the key window.
 */
#include "commonview/RootScreen.h"

#include "ui/View.h"
#include "ui/Window.h"

namespace {
std::function<ui::View*()>& source()
{
    static std::function<ui::View*()> installed;
    return installed;
}
} // namespace

ui::View* RootScreen::view()
{
    // An installed source has the last word: its null is returned as it is, without trying the key
    // window.
    if (source())
        return source()();
    ui::Window* window = ui::Window::keyWindow();
    return window ? window->rootView() : nullptr;
}

bool RootScreen::isInWindow()
{
    const ui::View* root = view();
    // A covering page leaves the views beneath it unpainted (ui::CoveredViews).
    return root && root->viewWindow() && root->isVisible();
}

void RootScreen::setViewSource(std::function<ui::View*()> viewSource) { source() = std::move(viewSource); }
