#pragma once

#include <memory>
#include <mutex>

typedef void CURLSH;

// Connections of finished transfers, kept open for the next transfer to the same host, whatever
// thread runs it: the next request then goes out at once, without a new connection (and, on the
// service's side, without a new hand-over of one). One libcurl share handle, locked through
// callbacks; transfers hold the cache they use, which closes its connections once it was
// dropped and the last of them has ended.
class SharedConnections {
public:
    // The cache new transfers use; made on first use and again after it was dropped.
    static std::shared_ptr<SharedConnections> current();
    // Closes the kept connections no transfer uses (at once, or as the transfers using them
    // end); later transfers open anew.
    static void drop();

    SharedConnections();
    ~SharedConnections();
    SharedConnections(const SharedConnections&) = delete;
    SharedConnections& operator=(const SharedConnections&) = delete;
    // Null when libcurl could not make one: transfers then keep nothing.
    CURLSH* handle() const { return m_share; }

    // The lock of one kind of shared data, for libcurl's lock callbacks.
    std::mutex& lockFor(int data) { return m_mutexes[data % kLocks]; }

private:
    static constexpr int kLocks = 8;

    CURLSH* m_share;
    std::mutex m_mutexes[kLocks];
};
