#pragma once

class QObject;

namespace ui {
class View;
}

// How the modal panels over the root screen come and go: a sheet (the whole dialog) and the panel
// on it. In: the panel drops from 150 pt above while the sheet fades in (0.25 s), overshoots by
// 20 pt and settles (0.2 s). Out: the panel rises 150 pt while the sheet fades out (0.25 s), then
// the sheet leaves its superview; when its owner was deleted meanwhile, the sheet goes too.
class AlertPanelMotion {
public:
    AlertPanelMotion() = delete;
    static void dropIn(ui::View* sheet, ui::View* panel);
    static void liftOut(ui::View* sheet, ui::View* panel, QObject* owner);
};
