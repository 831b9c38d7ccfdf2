#pragma once

#include "platform/SharedInstance.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class HttpRequest;

// The HTTP client's shared queue: one network thread drives every transfer at once through
// libcurl's multi interface, so no other thread blocks while an exchange runs. Time-outs are
// measured on the platform clock (inactivity: the deadline moves whenever bytes arrive). Requests
// for pictures start only while fewer than kMaxPicturesHeld pictures are being fetched or held
// by the application, the rest waiting in order: a screen asks for dozens at once, each reply
// may weigh megabytes, and a reply is held until its picture is decoded, which takes longer than
// fetching it. A picture's reply is held as long as anyone keeps its bytes. A request held back
// fails as timed out once the gate has stood still for its time-out (no waiting picture started),
// as one whose transfer stood still that long: a slow link moves the gate slowly, not never.
// A place that frees goes to a picture on screen before one off screen, then to one whose caller
// waits for it before one asked for without waiting, then to the one asked for first.
// Every request waits at the same gate while kMaxTransfers transfers run: curl is never handed
// thousands at once (a socket and buffers each), and the shutdown ends the waiting ones at once
// instead of working through them. Requests other than pictures start in the order asked.
class HttpSharedQueue {
public:
    // The pictures fetched or held at once: their replies weigh at most 4 MiB each.
    static constexpr int kMaxPicturesHeld = 4;
    // The transfers run at once. The first screen asks for some twenty lists and pictures at
    // once, and a caller waiting for its reply holds one of the global pool's 32 threads: so a
    // bound of 64 keeps every road the application has as fast as before, far below the
    // thousands a misbehaving reply could queue.
    static constexpr int kMaxTransfers = 64;

    // Hands the request to the network thread, starting it on first use.
    static void enqueue(std::shared_ptr<HttpRequest> request);
    // Carries the request out on the calling thread, which waits for it anyway: no hand-over to
    // the network thread and back. Its connection is kept (SharedConnections) for the next such
    // request on any thread. Time-outs and the client's close apply as on the network thread.
    static void perform(std::shared_ptr<HttpRequest> request);
    // Stops the network thread. Transfers still running end as failed without reporting to their
    // handlers; synchronous callers wake. The next enqueue() starts a new thread. The kept
    // connections of requests carried out by their callers are dropped.
    static void shutdown();
    // The application's end: every transfer under way fails (synchronous callers wake, handlers
    // are not called) and every request handed over afterwards fails at once, until open(). So
    // nothing the application still waits for at its end hangs on a slow service.
    static void close();
    static void open();
    // True when every request handed over has completed (its handler may still be queued on
    // the main thread); tests use it to know the network has come to rest.
    static bool idle();
    // The requests for pictures held back at the gate now; tests use it to know that the
    // requests they handed over have reached it.
    static int picturesWaiting();
    // The requests for pictures handed over so far (through enqueue()). Tests compare it with
    // picturesWaiting() and the requests their service has seen, to know that no picture is on
    // its way between the gate and the service and that a caller has asked for its next one.
    static int picturesHandedOver();

    ~HttpSharedQueue();
    HttpSharedQueue(const HttpSharedQueue&) = delete;
    HttpSharedQueue& operator=(const HttpSharedQueue&) = delete;

private:
    friend class platform::SharedInstance<HttpSharedQueue, HttpSharedQueue>;
    HttpSharedQueue();
    void add(std::shared_ptr<HttpRequest> request);
    void run();
    // Ends the waiting requests cancelled or past their time-out, then starts those there is
    // room for (network thread).
    void startWaiting();

    struct Loop;
    std::unique_ptr<Loop> m_loop;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<HttpRequest>> m_incoming;
    // Requests waiting for a place among the transfers (or, for pictures, among those fetched or
    // held), in the order asked, and when each was queued (network thread).
    struct HeldBack {
        std::shared_ptr<HttpRequest> request;
        qint64 queuedMs = 0;
    };
    std::deque<HeldBack> m_heldBack;
    // The next waiting request that may start now, or the end of m_heldBack (network thread).
    std::deque<HeldBack>::iterator nextToStart(bool pictureRoom);
    // When a waiting request last started (network thread): a waiting request's time-out runs
    // from this or from its queueing, whichever came later.
    qint64 m_gateMovedMs = 0;
    bool m_stop = false;
    std::thread m_thread;
};
