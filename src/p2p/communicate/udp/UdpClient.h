#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/service/CommandSendType.h"
#include "p2p/communicate/service/TReceivePackageBuffer.h"
#include "p2p/communicate/udp/CProtocol4PackManager.h"
#include "p2p/communicate/udp/UdpListener.h"
#include "p2p/communicate/udp/UdpSocket.h"

#include <memory>
#include <set>
#include <utility>

namespace communicate::detail {

// The UDP command protocol: wraps command bodies in packets of versions 1 to 4 and sends them;
// checks, unwraps, joins and delivers what arrives. Datagrams are taken only from hosts this
// client has sent to (the command servers it was pointed at and the peers it asked); relaying
// and echoes serve only such hosts.
class UdpClient {
public:
    using ReceiveNotify = void (*)(void* context, const TReceivePackageBuffer& buffer);

    static constexpr int kMaxBody = 1400;
    static constexpr int kHeaderV4 = 28;
    static constexpr int kMaxFragments = 32;

    UdpClient() = default;
    ~UdpClient() { Stop(); }
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    void SetReceiveNotify(void* context, ReceiveNotify notify);
    void SetPort(int port) { port_ = port; }
    bool Start();
    void Stop();
    void ReinitSocket();
    int GetBoundPort() const { return socket_ ? socket_->GetPort() : 0; }
    // A host whose datagrams are taken even before anything was sent to it.
    void AddKnownHost(const TInAddr& address, int port);

    bool Post(CommandSendType type, const TInAddr& to, int port, int64_t serial, const unsigned char* body, int length);
    bool DirectPost(const TInAddr& to, int port, const unsigned char* body, int length);
    bool PostV2(const TInAddr& to, int port, int64_t serial, const unsigned char* body, int length);
    bool PostV3(const TInAddr& to, int port, int64_t serial, const unsigned char* body, int length);
    bool SendV4(const TInAddr& to, int port, int64_t serial, const unsigned char* body, int length);
    bool SendBufferV4(const TInAddr& to, int port, const unsigned char* fragment, int fragmentLength, int index,
                      int count, int totalLength, const TInAddr& relay, int relayPort, int64_t serial, uint32_t bitmap);

    static int EncodeBufferV2(int64_t serial, const unsigned char* body, int length, unsigned char* out, int room);
    static int EncodeBufferV3(int64_t serial, const unsigned char* body, int length, unsigned char* out, int room);

    // Handles one datagram as if it had arrived from the sender (the listener's path).
    void ReceiveDatagram(std::vector<unsigned char>&& datagram, const TSockAddr& from);
    size_t IncompleteMessages() { return packs_.Size(); }

private:
    static void ReceivePackageNotify(void* context, UdpSocket* socket);
    void ReceivePackage();
    bool Send(const TInAddr& to, int port, const void* data, int size);
    bool IsKnown(const TInAddr& address, int port);
    void DecodeV4(std::vector<unsigned char>&& datagram, const TSockAddr& from);
    void Deliver(TReceivePackageBuffer& buffer);

    std::unique_ptr<UdpListener> listener_;
    std::unique_ptr<UdpSocket> socket_;
    void* context_ = nullptr;
    ReceiveNotify notify_ = nullptr;
    int port_ = 0;
    CProtocol4PackManager packs_;
    common::Locker knownLock_;
    std::set<std::pair<uint32_t, int>> known_;
};

} // namespace communicate::detail
