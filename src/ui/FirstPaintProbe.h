#pragma once

#include <functional>

class QWidget;

namespace ui {

// Runs code once a widget has painted for the first time: the application finishes starting
// after its window shows, and the start-up benchmark learns when that was.
class FirstPaintProbe {
public:
    FirstPaintProbe() = delete;

    // Calls fn from the main loop right after the widget's first paint has reached the window,
    // or after fallbackMs when no paint comes (a window that starts hidden).
    static void afterFirstPaint(QWidget* widget, std::function<void()> fn, int fallbackMs = 1000);
    // When the environment names MUBIX_QUIT_ON_FIRST_PAINT: at the first paint, writes
    // "painted" to standard output and quits the main loop. Otherwise does nothing.
    static bool installIfAsked(QWidget* widget);
};

} // namespace ui
