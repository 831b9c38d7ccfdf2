#pragma once

namespace ui {
class Button;
}

// The answer of the clear-history dialog; the delegate acts and removes the dialog.
class HDAlertViewdelegate {
public:
    virtual ~HDAlertViewdelegate() = default;
    virtual void OkBtnClicked(ui::Button*) {}
    virtual void CancelBtnClicked(ui::Button*) {}
};
