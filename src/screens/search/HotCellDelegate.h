#pragma once

namespace ui {
class Button;
}

// The search page as a hot keyword row tells it of a tap on a keyword button.
class HotCellDelegate {
public:
    virtual ~HotCellDelegate() = default;
    virtual void clickControll(ui::Button* button) = 0;
};
