#pragma once

#include "library/DBVersionControl.h"
#include "platform/AppHome.h"

#include <QString>

// Tells the user, once per start and in the window, when the music library cannot be used as
// usual: a file that cannot be opened or written, one of a newer version, or one the start-up
// steps could not bring up to date. The library stays in use as far as it can be read. That a
// damaged library was set aside is told once, at the first start whose window shows it. A home
// that takes no writes at all (a full disk, a read-only one) is told instead: nothing is kept,
// the library included, while online songs play.
class LibraryNotice {
public:
    LibraryNotice() = delete;

    // The alert's text for the problem; empty for none.
    static QString text(DBVersionControl::Problem problem);
    // The alert's text for a home that takes no writes; empty for one that does.
    static QString text(platform::AppHome::WriteState home);
    // From any thread: the alert shows on the main thread, in the window made by then.
    static void tell(DBVersionControl::Problem problem,
                     platform::AppHome::WriteState home = platform::AppHome::WriteState::Writable);
};
