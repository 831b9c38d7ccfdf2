#pragma once

class PageHeadView;

namespace ui {
class Button;
}

// What a page header bar tells its delegate about taps; every method is optional.
class PageHeadViewDelegate {
public:
    virtual ~PageHeadViewDelegate() = default;
    // A button of the left side, by its position among the left items.
    virtual void PageHeadViewLeftButtonTouhcUpInside(PageHeadView*, int /*index*/) {}
    // A button of the right side, by its position among the right items.
    virtual void PageHeadViewRightButtonTouchUpInside(PageHeadView*, int /*index*/) {}
    // Any tapped button after the side's message, with its type (-1 when not made by type).
    virtual void PageHeadViewTypeButtonTouhcUpInside(PageHeadView*, ui::Button*, int /*type*/) {}
};
