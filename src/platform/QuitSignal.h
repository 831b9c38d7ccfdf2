#pragma once

namespace platform {

// Whether a stop signal (SIGTERM, SIGINT) has asked the application to quit. The signal's handler
// marks it at once, while the main loop may still be busy (a first screen built on a slow disk):
// start-up work that the loop runs before it hears the quit asks here and is left undone, as it
// is once the quit has begun.
class QuitSignal {
public:
    QuitSignal() = delete;

    // Safe in a signal handler.
    static void markAsked() noexcept;
    static bool asked() noexcept;
    // For tests that run the start again in one process.
    static void reset() noexcept;
};

} // namespace platform
