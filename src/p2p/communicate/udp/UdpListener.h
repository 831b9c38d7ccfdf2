#pragma once

#include "p2p/common/Thread.h"
#include "p2p/communicate/udp/UdpSocket.h"

#include <atomic>

namespace communicate::detail {

// A thread that waits for the socket to become readable and calls its owner back each time.
class UdpListener {
public:
    using Notify = void (*)(void* context, UdpSocket* socket);

    // How long one wait for the socket lasts before the thread looks at its stop again.
    static constexpr int kWaitMs = 100;

    explicit UdpListener(int waitMs = kWaitMs)
        : waitMs_(waitMs)
    {
    }
    ~UdpListener() { Stop(); }
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;

    void SetReceivePackageNotify(void* context, Notify notify);
    bool Start(UdpSocket* socket);
    void Stop();

private:
    static uint32_t ListenThread(void* self);
    void Listen();

    const int waitMs_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    // Written to by Stop, so that a wait for the socket ends at once instead of at its end.
    int wake_[2] = {-1, -1};
    common::Thread thread_;
    UdpSocket* socket_ = nullptr;
    void* context_ = nullptr;
    Notify notify_ = nullptr;
};

} // namespace communicate::detail
