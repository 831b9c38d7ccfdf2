#pragma once

#include "p2p/common/Locker.h"
#include "p2p/common/Thread.h"
#include "p2p/communicate/http/CTcpSocket.h"

#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace communicate::detail {

// One thread that polls every socket of the HTTP client and reports readiness through one
// callback, then a tick at the end of every pass (at least every 10 ms).
class CTcpWorker {
public:
    enum KTcpEvent { TE_CONNECT = 0, TE_RECEIVE = 1, TE_SEND = 2, TE_TICK = 3 };
    using WorkNotify = void (*)(void* context, CTcpSocket* socket, KTcpEvent event, int value);

    CTcpWorker();
    ~CTcpWorker();
    CTcpWorker(const CTcpWorker&) = delete;
    CTcpWorker& operator=(const CTcpWorker&) = delete;

    void SetTcpWorkNotify(void* context, WorkNotify notify);
    bool Start();
    void Stop();
    bool IsRunning() const { return running_; }
    void AddSocket(CTcpSocket* socket);
    int BindEvent(int) { return 0; }
    void Notify(CTcpSocket* socket, KTcpEvent event, int value);
    // Ends the current wait at once, so output written from another thread goes out without
    // waiting for the next tick.
    void Wake();
    // True on the worker's own thread, whose pass ends by sending what was written in it.
    bool IsWorkerThread() const { return std::this_thread::get_id() == loopThread_.load(); }
    // Polls a listening socket with the others and calls ready when a connection waits: the
    // connection is taken up by this thread without a hand-over. Set before Start.
    void SetListenSocket(int descriptor, std::function<void()> ready)
    {
        listenFd_ = descriptor;
        listenReady_ = std::move(ready);
    }

private:
    static uint32_t ExecuteThread(void* self);
    void Loop();
    void DoExecute(const std::map<int, short>& ready);

    std::atomic<bool> stop_{false};
    std::atomic<std::thread::id> loopThread_{};
    bool running_ = false;
    common::Thread thread_;
    std::vector<CTcpSocket*> pending_;
    std::map<int, CTcpSocket*> active_;
    common::Locker lock_;
    void* context_ = nullptr;
    WorkNotify notify_ = nullptr;
    int wakeFd_ = -1;
    int listenFd_ = -1;
    std::function<void()> listenReady_;
};

} // namespace communicate::detail
