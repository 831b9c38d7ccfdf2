#pragma once

// The play controls' asks for more of a station's songs, and the replies that wait for them. An
// ask posts its request and then starts the next song it chose; the reply comes on a thread of
// the HTTP client and starts the first of the new songs at once. A reply that comes before its
// ask is done waits at its hand-off, so the asked song starts first and the new song after it.
class StationAsks {
public:
    StationAsks() = delete;

    // The calling thread asks from here to the end of the scope.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Returns once no other thread asks; a thread that asks itself does not wait for its own ask.
    static void waitForAsks();
    // Replies waiting now; tests read it.
    static int waitingReplies();
};
