#pragma once

#include <functional>

namespace ui {

// Block animations: the view changes made inside `changes` are animated from what the views now
// show to the new values over the duration, after the delay; the model values (frame(), alpha()
// ...) take their new values at once. The completion runs exactly once, from a clock tick: with
// true when every change ran to its end, with false when one was replaced or cut short. A duration
// of zero or less applies the changes at once and still runs the completion on the next tick.
class Animation {
public:
    enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };

    static void animate(double durationSeconds, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    static void animate(double durationSeconds, double delaySeconds, Curve curve, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    // Runs changes with no animation, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);
};

} // namespace ui
