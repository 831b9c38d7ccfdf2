#include "HttpPeers.h"
#include "LoopbackSocket.h"

#include "p2p/communicate/udp/UdpListener.h"
#include "p2p/communicate/udp/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A namespace of its own: the folder's tests are compiled together.
namespace udp_socket_test {

using namespace communicate;
using namespace communicate::detail;

const TInAddr kLoop = TInAddr::FromBytes(127, 0, 0, 1);

sockaddr_in socketAddress(uint32_t networkOrder, int port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = networkOrder;
    at.sin_port = htons(static_cast<uint16_t>(port));
    return at;
}

// One datagram on fd, or empty when none comes within the wait (by default the bound of a
// failing test on a busy machine).
std::string receiveOn(int fd, sockaddr_in* from = nullptr, int waitMs = kWaitBoundMs)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0)
        return std::string();
    std::string d(65536, '\0');
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    const ssize_t n = recvfrom(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&sender), &len);
    d.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (from)
        *from = sender;
    return d;
}

void sendOn(int fd, uint32_t networkOrder, int port, const std::string& d)
{
    const sockaddr_in at = socketAddress(networkOrder, port);
    sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&at), sizeof at);
}

// A socket of the core opened on a free port of the tests' range.
std::unique_ptr<UdpSocket> openSocket()
{
    for (int port = testPortBase(1000); port < testPortBase(1000) + 50; ++port) {
        auto socket = std::make_unique<UdpSocket>(port);
        if (socket->Open())
            return socket;
    }
    return nullptr;
}

// The socket's next datagram as the socket reads it; "<none>" when it refused what came.
std::string readFrom(UdpSocket& socket, TSockAddr& from, int room = 65536)
{
    if (!readableInTime(socket.GetSocket()))
        return "<nothing came>";
    std::string d(static_cast<size_t>(room), '\0');
    int size = room;
    if (!socket.RecvBuffer(d.data(), size, from))
        return "<none>";
    d.resize(static_cast<size_t>(size));
    return d;
}

// The relay header of RFC 1928 naming an IPv4 address and port.
std::string relayHeader(uint32_t networkOrder, int port)
{
    std::string h("\0\0\0\1", 4);
    h.append(reinterpret_cast<const char*>(&networkOrder), 4);
    const uint16_t p = htons(static_cast<uint16_t>(port));
    h.append(reinterpret_cast<const char*>(&p), 2);
    return h;
}

// A UDP relay as a SOCKS 5 server runs one: datagrams from its client carry the header naming
// the far end, and go there without it from the relay's outer socket; datagrams arriving there
// go to the client with the header naming their sender.
class UdpRelay {
public:
    UdpRelay()
    {
        inner_ = bindLoopback(SOCK_DGRAM, clientSidePort);
        outer_ = bindLoopback(SOCK_DGRAM, outerPort);
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpRelay()
    {
        stop_ = true;
        thread_.join();
        close(inner_);
        close(outer_);
    }
    // Sends raw bytes from the relay's client side to the client it serves.
    void SendToClient(const std::string& d) { sendOn(inner_, kLoop.address, clientPort_, d); }
    void ServeClientAt(int port) { clientPort_ = port; }

    int clientSidePort = 0; // where the client sends
    int outerPort = 0;      // where the far ends see the datagrams come from

private:
    void Run()
    {
        while (!stop_) {
            pollfd p[2] = {{inner_, POLLIN, 0}, {outer_, POLLIN, 0}};
            if (poll(p, 2, 20) <= 0)
                continue;
            sockaddr_in from{};
            if (p[0].revents & POLLIN) {
                const std::string d = receiveOn(inner_, &from, 0);
                if (d.size() < 10 || d.compare(0, 4, std::string("\0\0\0\1", 4)) != 0)
                    continue;
                uint32_t to = 0;
                uint16_t toPort = 0;
                std::memcpy(&to, d.data() + 4, 4);
                std::memcpy(&toPort, d.data() + 8, 2);
                sendOn(outer_, to, ntohs(toPort), d.substr(10));
            }
            if (p[1].revents & POLLIN) {
                const std::string d = receiveOn(outer_, &from, 0);
                SendToClient(relayHeader(from.sin_addr.s_addr, ntohs(from.sin_port)) + d);
            }
        }
    }

    int inner_ = -1;
    int outer_ = -1;
    std::atomic<int> clientPort_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class UdpRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        socket = openSocket();
        ASSERT_TRUE(socket);
        relay.ServeClientAt(socket->GetPort());
        socket->SetRelay(kLoop, relay.clientSidePort, true);
        farEnd = bindLoopback(SOCK_DGRAM, farPort);
    }
    void TearDown() override { close(farEnd); }

    UdpRelay relay;
    std::unique_ptr<UdpSocket> socket;
    int farEnd = -1;
    int farPort = 0;
};

// Servers and peers on other hosts are reached and heard: the socket is bound on every local
// address. Bound to the loopback address alone, it could send to no other host, and would hear
// nothing sent to this host's other addresses.
TEST(UdpSocketTest, ReachesAndHearsAHostOnAnotherLocalAddress)
{
    uint32_t other = 0;
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs* i = list; i && !other; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
            const uint32_t a = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
            if ((ntohl(a) >> 24) != 127)
                other = a;
        }
    freeifaddrs(list);
    if (!other)
        GTEST_SKIP() << "this machine has no address besides the loopback's";

    const auto socket = openSocket();
    ASSERT_TRUE(socket);
    const int host = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = socketAddress(other, 0);
    ASSERT_EQ(bind(host, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t len = sizeof at;
    getsockname(host, reinterpret_cast<sockaddr*>(&at), &len);

    ASSERT_TRUE(socket->SendBuffer(TInAddr::FromLong(other), ntohs(at.sin_port), "out", 3));
    sockaddr_in from{};
    EXPECT_EQ(receiveOn(host, &from), "out");
    sendOn(host, other, socket->GetPort(), "back");
    TSockAddr sender;
    EXPECT_EQ(readFrom(*socket, sender), "back");
    EXPECT_EQ(sender.addr, TInAddr::FromLong(other));
    EXPECT_EQ(sender.port, ntohs(at.sin_port));
    close(host);
}

TEST_F(UdpRelayTest, DatagramsGoThroughTheRelayBothWaysNamingTheFarEnd)
{
    ASSERT_TRUE(socket->SendBuffer(kLoop, farPort, "hello", 5));
    sockaddr_in from{};
    EXPECT_EQ(receiveOn(farEnd, &from), "hello");
    EXPECT_EQ(ntohs(from.sin_port), relay.outerPort) << "it came through the relay";

    sendOn(farEnd, kLoop.address, relay.outerPort, "world");
    TSockAddr sender;
    EXPECT_EQ(readFrom(*socket, sender), "world");
    EXPECT_EQ(sender.addr, kLoop);
    EXPECT_EQ(sender.port, farPort);

    sendOn(farEnd, kLoop.address, relay.outerPort, std::string(100, 'x') + "tail");
    EXPECT_EQ(readFrom(*socket, sender, 100), std::string(100, 'x')) << "cut to the room given";

    // The relay takes up to 8,192 bytes with its header.
    const std::string most(UdpSocket::kMaxRelayDatagram - UdpSocket::kRelayHeader, 'm');
    EXPECT_FALSE(socket->SendBufferByProxy(kLoop, farPort, (most + "!").data(), static_cast<int>(most.size()) + 1));
    ASSERT_TRUE(socket->SendBufferByProxy(kLoop, farPort, most.data(), static_cast<int>(most.size())));
    EXPECT_EQ(receiveOn(farEnd), most);
}

// Only a whole datagram of an IPv4 far end, from the relay itself, is taken: the header says whom
// a datagram is from, and any other host could name a server or a peer there. The header alone is
// a whole datagram: an empty one from the far end it names.
TEST_F(UdpRelayTest, WhatIsNotAWholeDatagramFromTheRelayIsRefused)
{
    const std::string header = relayHeader(kLoop.address, farPort);
    struct Case {
        const char* what;
        std::string datagram;
    };
    const Case cases[] = {
        {"shorter than the header", header.substr(0, 9)},
        {"a fragment", std::string("\0\0\1\1", 4) + header.substr(4) + "data"},
        {"a domain name", std::string("\0\0\0\3", 4) + header.substr(4) + "data"},
    };
    TSockAddr sender;
    for (const Case& c : cases) {
        relay.SendToClient(c.datagram);
        EXPECT_EQ(readFrom(*socket, sender), "<none>") << c.what;
    }
    int port = 0;
    const int stranger = bindLoopback(SOCK_DGRAM, port);
    sendOn(stranger, kLoop.address, socket->GetPort(), header + "forged");
    EXPECT_EQ(readFrom(*socket, sender), "<none>") << "a datagram from a host that is not the relay";
    close(stranger);

    struct Taken {
        const char* what;
        int farPort;
        std::string data;
    };
    const Taken taken[] = {
        {"data after the header", farPort, "data"},
        {"the header alone", farPort + 1, ""},
    };
    for (const Taken& t : taken) {
        relay.SendToClient(relayHeader(kLoop.address, t.farPort) + t.data);
        TSockAddr from;
        EXPECT_EQ(readFrom(*socket, from), t.data) << t.what;
        EXPECT_EQ(from.addr, kLoop) << t.what;
        EXPECT_EQ(from.port, t.farPort) << t.what;
    }
}

struct Heard {
    std::atomic<int> datagrams{0};
    static void notify(void* context, UdpSocket* socket)
    {
        char buffer[UdpSocket::kMaxDatagram];
        int size = sizeof buffer;
        TSockAddr from;
        if (socket->RecvBuffer(buffer, size, from))
            ++static_cast<Heard*>(context)->datagrams;
    }
};

// The listener hears what comes, and its stop wakes its wait on the socket instead of waiting it
// out (every quit of the application sat through the wait). The listener here waits minutes at a
// time: a stop that returns within the bound of a busy machine ended its wait.
TEST(UdpListenerTest, HearsDatagramsAndItsStopEndsTheWaitAtOnce)
{
    const auto socket = openSocket();
    ASSERT_TRUE(socket);
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(sender, -1);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(socket->GetPort()));

    constexpr int kLongWaitMs = 4 * kWaitBoundMs;
    for (int round = 0; round < 3; ++round) {
        Heard heard;
        UdpListener listener(kLongWaitMs);
        listener.SetReceivePackageNotify(&heard, &Heard::notify);
        ASSERT_TRUE(listener.Start(socket.get()));
        sendto(sender, "ping", 4, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
        while (heard.datagrams.load() < 1 && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(heard.datagrams.load(), 1) << "round " << round;
        // Into a wait on the quiet socket (or about to start one: the stop holds either way).
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto stopAt = std::chrono::steady_clock::now();
        listener.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::milliseconds(kWaitBoundMs))
            << "round " << round << ": the stop waited out the listener's wait";
    }
    close(sender);
}

} // namespace udp_socket_test
