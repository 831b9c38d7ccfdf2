#pragma once

#include <QImage>
#include <QString>
#include <functional>

class BarButtonItem;
namespace ui {
class AlertView;
class Button;
} // namespace ui

// Factories of navigation-bar buttons in fixed styles, by type, and an alert that left-aligns its
// long message. Images come from the skin (its own variant, never tinted). The action runs on
// touch-up-inside.
class LLViewExtend {
public:
    LLViewExtend() = delete;

    using Action = std::function<void()>;

    // 1 back, 5 more, 6 video cache, 7 refresh, 9 share; any other type a 49 x 30 text button.
    static BarButtonItem* BarButtonItemWithTitle(const QString& title, int type, Action action);
    // Image insets that move the image to the bar's edge, from system version 7 on.
    static void adjustPosition(ui::Button* button, int type);
    // A 50 x 44 text-button item; the image argument is not used. Type 4 has no images.
    static BarButtonItem* BarButtonItemWithImage(const QImage& image, int type, Action action);
    // A 50 x 44 back item; type 4 has no images.
    static BarButtonItem* BarButtonItemWithtype(int type, Action action);
    // The button itself: 1 back, 5 more, 6 video cache, 7 refresh, 8 "多选"; any other type a
    // 50 x 44 text button with the title.
    static ui::Button* ButtonItemWithTitle(const QString& title, int type, Action action);

    // Shows the alert, then left-aligns the first label taller than 40 pt within it.
    static bool showWithLeftAligment(ui::AlertView* alert);
};
