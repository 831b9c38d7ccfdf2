#pragma once

class UIButtonMenu;
namespace ui {
class Button;
}

// What the share menu asks of and tells its delegate; every method is optional.
class SharedMenuSheetDelegate {
public:
    virtual ~SharedMenuSheetDelegate() = default;
    // While the panel is built, for each target before its button and label are added.
    virtual void buttonView(UIButtonMenu*, int /*index*/) {}
    // A button to use instead of the default cancel button, or null.
    virtual ui::Button* cancelBtn() { return nullptr; }
    // After the closing slide, when a target (not cancel) was tapped.
    virtual void clickMenuAtIndex(int /*index*/) {}
};
