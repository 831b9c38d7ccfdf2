#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/service/TInAddr.h"

#include <atomic>
#include <cstdint>

namespace communicate::detail {

// One non-blocking IPv4 stream socket, connected outward or adopted from the listener, with the
// flags the worker reads to decide what to watch.
class CTcpSocket {
public:
    CTcpSocket();
    ~CTcpSocket() { Close(); }
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    bool Connect(const TInAddr& address, int port);
    bool Accept(int descriptor, const TInAddr& peer, int port);
    int RecvBuffer(void* buffer, int size);
    int SendBuffer(const void* data, int size);
    // Both pieces in one send: what the socket took of them together.
    int SendBuffers(const void* first, int firstSize, const void* second, int secondSize);
    // A send from a thread that may not hold the connection: under the socket's lock, so a close
    // cannot hand the descriptor's number to another connection between reading it and sending.
    // Both pieces go in one send, the first (which may be empty) before the second.
    int SendGuarded(const void* first, int firstSize, const void* second, int secondSize);
    void UpdateLastActiveTick();
    bool ConnectByEvent(int error);
    // Marks the socket connected when its connect has already completed (on loopback it often
    // has by the time connect returns); false while it is still under way or failed.
    bool CheckConnectedNow();
    bool ShutdownRecv();
    bool ShutdownSend();
    bool Shutdown();
    void MarkNotActive() { notActive_ = true; }
    bool IsNotActive() const;
    void Close();
    void SetTimeout(int seconds) { timeout_ = seconds; }
    void DisableTimeout() { timeoutDisabled_ = true; }

    bool IsValid() const { return descriptor_ != -1; }
    bool IsConnected() const { return connected_; }
    bool IsFromAccept() const { return fromAccept_; }
    bool IsWorking() const { return working_; }
    void SetWorking(bool working) { working_ = working; }
    bool IsRecvShutdown() const { return recvShutdown_; }
    bool IsNeedSending() const { return needSending_; }
    void SetNeedSending(bool need) { needSending_ = need; }
    int GetSocket() const { return descriptor_; }
    const TInAddr& GetHost() const { return host_; }
    int GetPort() const { return port_; }

private:
    std::atomic<int> descriptor_{-1};
    std::atomic<bool> connected_{false};
    TInAddr host_;
    int port_ = 0;
    bool fromAccept_ = false;
    std::atomic<uint32_t> lastActive_;
    std::atomic<int> timeout_{6};
    std::atomic<bool> recvShutdown_{false};
    std::atomic<bool> sendShutdown_{false};
    std::atomic<bool> working_{false};
    std::atomic<bool> notActive_{false};
    std::atomic<bool> timeoutDisabled_{false};
    std::atomic<bool> needSending_{true};
    common::Locker lock_;
};

} // namespace communicate::detail
