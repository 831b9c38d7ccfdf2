#pragma once

#include <QPointF>

namespace ui {

class Control;
class Scene;
class View;

// What Escape closes on a desktop: the frontmost control marked to answer it (a dialog's Cancel,
// a panel's close button) that nothing covers, so a dialog covered by another, a hidden one or a
// disabled button is passed over.
class EscapeKey {
public:
    // Marks the control (or takes the mark off) that Escape works while nothing covers it.
    static void answerWith(Control* control, bool on = true);
    static bool answers(const Control* control);
    static Control* frontmostControl(const Scene& scene);

private:
    static Control* frontmostIn(View* view, const Scene& scene);
    static bool reachable(Control* control, const Scene& scene);
    static QPointF modelPointInScene(const View* view, QPointF point);
};

} // namespace ui
