#pragma once

#include "p2p/communicate/service/TInAddr.h"

#include <atomic>

namespace communicate::detail {

// The one UDP endpoint of the core, bound to a port on the loopback address.
class UdpSocket {
public:
    static constexpr int kMaxDatagram = 1500;

    explicit UdpSocket(int port)
        : port_(port)
    {
    }
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Open();
    void Close();
    void ReinitSocket();
    // size: in, the room of the buffer (a longer datagram is cut); out, the received length.
    bool RecvBuffer(void* buffer, int& size, TSockAddr& from);
    bool SendBuffer(const TInAddr& to, int port, const void* data, int size);
    int GetSocket() const { return descriptor_; }
    int GetPort() const { return port_; }

private:
    std::atomic<int> descriptor_{-1};
    int port_;
};

} // namespace communicate::detail
