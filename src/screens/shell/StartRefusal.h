#pragma once

#include <QString>

// Tells why the application does not start (its home cannot be locked or made), in a window of
// its own: started from a menu, it has no terminal that shows its standard error. Main thread.
class StartRefusal {
public:
    StartRefusal() = delete;

    // Shows the message as the application's message box over an empty window; returns once the
    // box is dismissed or the window closed.
    static void show(const QString& message);
};
