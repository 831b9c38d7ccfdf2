#pragma once

#include "p2p/communicate/service/TInAddr.h"

#include <atomic>

namespace communicate::detail {

// The one UDP endpoint of the core, bound to a port on every local address: its datagrams go to
// command servers and peers on other hosts as well as on this one.
//
// In relay mode every datagram goes through a UDP relay of RFC 1928 (SOCKS 5): it carries the
// relay's 10-byte header naming the far end, and only datagrams from the relay are taken.
class UdpSocket {
public:
    static constexpr int kMaxDatagram = 1500;
    // The most a relayed datagram holds, its header included.
    static constexpr int kMaxRelayDatagram = 8192;
    static constexpr int kRelayHeader = 10;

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

    // The relay and whether datagrams go through it; set before the socket is in use.
    void SetRelay(const TInAddr& address, int port, bool on);
    bool IsRelayMode() const { return relayMode_; }
    // The data wrapped in the relay's header naming the far end, sent to the relay; false when the
    // whole would be larger than kMaxRelayDatagram or the system refused it.
    bool SendBufferByProxy(const TInAddr& to, int port, const void* data, int size);
    // One datagram of the relay: the far end from its header, the data after it (cut to size;
    // 0 for a datagram of the header alone, which is taken).
    bool RecvBufferByProxy(void* buffer, int& size, TSockAddr& from);

private:
    std::atomic<int> descriptor_{-1};
    int port_;
    TInAddr relayAddress_;
    int relayPort_ = 0;
    bool relayMode_ = false;
};

} // namespace communicate::detail
