#pragma once

namespace ui {

class AlertView;

// What an alert tells its delegate; every method is optional.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView*, int /*index*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView*, int /*index*/) {}
};

} // namespace ui
