#pragma once

#include "library/DBVersionControl.h"

#include <QString>

// Tells the user, once per start and in the window, when the music library cannot be used as
// usual: a file that cannot be opened or written, one of a newer version, or one the start-up
// steps could not bring up to date. The library stays in use as far as it can be read. That a
// damaged library was set aside is told once, at the first start whose window shows it.
class LibraryNotice {
public:
    LibraryNotice() = delete;

    // The alert's text for the problem; empty for none.
    static QString text(DBVersionControl::Problem problem);
    // From any thread: the alert shows on the main thread, in the window made by then.
    static void tell(DBVersionControl::Problem problem);
};
