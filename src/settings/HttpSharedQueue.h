#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class HttpRequest;

// The HTTP client's shared queue: one network thread drives every transfer at once through
// libcurl's multi interface, so no other thread blocks while an exchange runs. Time-outs are
// measured on the platform clock (inactivity: the deadline moves whenever bytes arrive).
class HttpSharedQueue {
public:
    static HttpSharedQueue& instance();
    // Stops the network thread; transfers still running fail. The next instance() starts anew.
    static void shutdown();

    ~HttpSharedQueue();
    HttpSharedQueue(const HttpSharedQueue&) = delete;
    HttpSharedQueue& operator=(const HttpSharedQueue&) = delete;

    void add(std::shared_ptr<HttpRequest> request);

private:
    HttpSharedQueue();
    void run();

    struct Loop;
    std::unique_ptr<Loop> m_loop;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<HttpRequest>> m_incoming;
    bool m_stop = false;
    std::thread m_thread;
};
