#pragma once

namespace ui {
class Button;
}

// The answer of a delete confirmation; the delegate acts and dismisses the dialog.
class HDdelectAlertViewDelegate {
public:
    virtual ~HDdelectAlertViewDelegate() = default;
    virtual void doDelectAlertViewOkBtn(ui::Button* sender) = 0;
    virtual void doDelectAlertViewCancelBtn(ui::Button* sender) = 0;
};
