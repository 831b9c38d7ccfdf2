#pragma once

namespace ui {
class Button;
}

// Taps on the typed buttons of an MXNavigationBar.
class MXNavigationBarDelegate {
public:
    virtual ~MXNavigationBarDelegate() = default;
    virtual void TouchUpLeft(ui::Button* sender) = 0;
    virtual void TouchUpRight(ui::Button* sender) = 0;
};
