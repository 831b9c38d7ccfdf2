#pragma once

namespace platform {

// The application's idle timer: while it is disabled the desktop is asked not to blank or lock
// the screen for want of input (the screen saver of the session bus holds off, where one runs).
// Main thread.
class IdleTimer {
public:
    static void setDisabled(bool disabled);
    static bool isDisabled();
};

} // namespace platform
