#pragma once

#include <QObject>

#include <functional>

// "push_view_need_skip": a push message is about to open another page, and the screens that show
// an overlay (a sheet, a dialog, a confirmation) take it away first.
class PushSkip {
public:
    PushSkip() = delete;

    // Runs closeOverlays on the main thread whenever the notice comes, while owner lives; the
    // poster waits for it, so nothing is left over the page it opens. The owner removes its
    // observations when it goes (NotificationCenter::removeObserver).
    static void observe(QObject* owner, std::function<void()> closeOverlays);
};
