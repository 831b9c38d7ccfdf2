#pragma once

namespace ui {

class ScrollView;

// What a scroll view tells its delegate; every method is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}
};

} // namespace ui
