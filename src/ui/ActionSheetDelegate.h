#pragma once

namespace ui {

class ActionSheet;

// What an action sheet tells its delegate; every method is optional.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet*, int /*index*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet*, int /*index*/) {}
};

} // namespace ui
