#pragma once

namespace ui {
struct Touch;
}

// The screen behind an in-place error view, told when the user taps the view to try again.
class NetErrViewDelegate {
public:
    virtual ~NetErrViewDelegate() = default;
    virtual void didViewClick(const ui::Touch& /*touch*/) {}
};
