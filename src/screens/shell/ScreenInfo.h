#pragma once

#include <QSizeF>

// The screen as the pages see it: the key window's logical size along the current axes (1024 x
// 768 in landscape, 768 x 1024 in portrait) and whether it stands upright. Without a window the
// answers are those of a landscape screen.
class ScreenInfo {
public:
    ScreenInfo() = delete;

    static bool isPortrait();
    // Width and height along the current horizontal and vertical axes, whole points.
    static int width();
    static int height();
    // Whether the window takes touches; switched off while a page slides (theAppWindows).
    static void setWindowTouches(bool enabled);
    static bool windowTouches();
};
