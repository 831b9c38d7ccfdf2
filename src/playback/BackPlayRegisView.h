#pragma once

// Holds the first-responder place for remote-control events and forwards them to DriveByWire.
// While a music video plays the place is not taken.
class BackPlayRegisView {
public:
    BackPlayRegisView() = delete;

    // Takes the place (on the main thread, waiting) unless a music video plays.
    static void initBackPlay();
    static void initBackPlayWithOut() { initBackPlay(); }
    // Gives the place up (on the main thread, waiting).
    static void resignBackPlay();
};
