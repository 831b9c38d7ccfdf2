#pragma once

#include "p2p/common/Thread.h"
#include "p2p/communicate/service/TInAddr.h"

#include <atomic>

namespace communicate::detail {

// The listening socket of the local HTTP server, on the loopback address only, and its accept
// thread, or the thread of whoever polls the socket and calls AcceptAll. A busy port moves on to
// the next free one.
class CTcpListener {
public:
    using AcceptNotify = void (*)(void* context, int descriptor, const TInAddr& peer, int port);

    CTcpListener() = default;
    ~CTcpListener() { Stop(); }
    CTcpListener(const CTcpListener&) = delete;
    CTcpListener& operator=(const CTcpListener&) = delete;

    bool Init(int port);
    void SetTcpAcceptNotify(void* context, AcceptNotify notify);
    bool Start();
    void Stop();
    bool InitSocket();
    // A new listening socket on the port (or the next free one). The accept thread, when it
    // runs, stands still while the descriptor changes. False, and not listening, when no socket
    // could be set up.
    bool ReinitSocket();
    bool IsListening() const { return listening_ != -1; }
    int GetSocket() const { return listening_; }
    // Hands every waiting connection to the accept notify.
    void AcceptAll()
    {
        while (AcceptConnection()) {
        }
    }
    int GetPort() const { return port_; }

private:
    static uint32_t AcceptThread(void* self);
    bool AcceptConnection();

    std::atomic<bool> stop_{false};
    bool running_ = false;
    common::Thread thread_;
    std::atomic<int> port_{7000};
    std::atomic<int> listening_{-1};
    void* context_ = nullptr;
    AcceptNotify notify_ = nullptr;
};

} // namespace communicate::detail
