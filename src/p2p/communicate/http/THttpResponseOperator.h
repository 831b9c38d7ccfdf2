#pragma once

#include "p2p/communicate/service/HttpResponseOperator.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace communicate::detail {

class CHttpSession;

// The writer handed to a route; it forwards to its session until the session detaches it.
// Its own lock makes a late call from the route's thread safe against that detachment.
class THttpResponseOperator : public HttpResponseOperator {
public:
    explicit THttpResponseOperator(CHttpSession* session)
        : session_(session)
    {
    }

    bool Create(int status, int size, const HeaderList& headers) override;
    int GetFreeBufferSize() override;
    int WaitForRoom() override;
    bool Write(const void* data, int length) override;
    bool WriteFile(int descriptor, int64_t offset, int length) override;
    void Clear();
    // The session made room or sent what it held: a writer waiting for that looks again. Called
    // without the session's lock.
    void NotifyRoom();

private:
    // Waits for the socket to take bytes, the lock let go meanwhile: true when it may.
    bool WaitWritable(std::unique_lock<std::mutex>& hold, int descriptor);

    std::mutex lock_;
    std::condition_variable roomChanged_;
    std::atomic<int> waiting_{0}; // writers in WaitForRoom: only then does a notice take the lock
    CHttpSession* session_;
};

} // namespace communicate::detail
