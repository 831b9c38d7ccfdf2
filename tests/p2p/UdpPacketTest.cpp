/*
 * Drives a UdpClient over loopback with real datagrams and tests the fragment store on its own.
 * The fixture starts the client on a free port, collects what it delivers in an inbox and makes
 * one RawPeer a known host; tests then send raw bytes from that peer and wait on the inbox or on a
 * peer's socket. Version-4 datagrams are recorded from the client's own sender, then altered or
 * played back, so no test has to build their scrambled header. The store, CProtocol4PackManager,
 * is called directly, with a manual clock for expiry.
 */
#include "HttpPeers.h"
#include "LoopbackSocket.h"
#include "ManualTicks.h"

#include "p2p/common/Encrypt.h"
#include "p2p/communicate/udp/CProtocol4PackManager.h"
#include "p2p/communicate/udp/UdpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace communicate;
using namespace communicate::detail;

namespace {

// A plain UDP socket on loopback standing in for a command server or a peer.
class RawPeer {
public:
    RawPeer() { fd_ = bindLoopback(SOCK_DGRAM, port); }
    ~RawPeer() { close(fd_); }
    void SendTo(int toPort, const std::vector<unsigned char>& d)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(toPort));
        sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
    }
    // One datagram, or empty when none comes within the bound.
    std::vector<unsigned char> Receive()
    {
        if (!readableInTime(fd_))
            return {};
        std::vector<unsigned char> d(4096);
        const ssize_t n = recv(fd_, d.data(), d.size(), 0);
        d.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return d;
    }
    // Takes no datagram off the socket. A failing poll counts as not quiet, since just 0 means the
    // time ran out.
    bool NothingWithin(int ms)
    {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, ms) == 0;
    }
    int port = 0;

private:
    int fd_;
};

const TInAddr kLoop = TInAddr::FromBytes(127, 0, 0, 1);

// The fragment count of a version-4 datagram, read from its unscrambled copy.
int fragmentCount(std::vector<unsigned char> d)
{
    // Bytes 8 to 11, low byte first, key the scrambling of the rest, so the copy is decoded from
    // byte 12 on before the count at byte 23 can be read. Expects a datagram of at least 24 bytes.
    const uint32_t crc = d[8] | d[9] << 8 | d[10] << 16 | static_cast<uint32_t>(d[11]) << 24;
    EXPECT_TRUE(common::Encrypt::Decode3(d.data() + 12, static_cast<int>(d.size()) - 12, crc));
    return d[23];
}

class UdpFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.SetReceiveNotify(&inbox, [](void* c, const TReceivePackageBuffer& b) {
            static_cast<Inbox<TReceivePackageBuffer>*>(c)->Put(b);
        });
        // Another process may hold a port, so up to 50 in a row are tried until one start
        // succeeds.
        for (int p = testPortBase(100); !started && p < testPortBase(100) + 50; ++p) {
            client.SetPort(p);
            started = client.Start();
        }
        ASSERT_TRUE(started);
        client.AddKnownHost(kLoop, peer.port);
    }
    std::string deliveredText(const TReceivePackageBuffer& b) { return std::string(b.data, b.data + b.length); }

    RawPeer peer;
    UdpClient client;
    bool started = false;
    Inbox<TReceivePackageBuffer> inbox;
};

} // namespace

TEST(UdpFormatTest, VersionThreePacketBytes)
{
    unsigned char out[64];
    // The fixed bytes pin the wire format, which the other end must be able to read: 3 payload
    // bytes become 16.
    const int n = UdpClient::EncodeBufferV3(1, reinterpret_cast<const unsigned char*>("abc"), 3, out, sizeof out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + n),
              bytes({0x65, 0x03, 0x09, 0x93, 0x9f, 0x77, 0x06, 0x71, 0xdb, 0x01, 0xbc, 0x20, 0xd2, 0xf9, 0x48, 0x73}));
}

TEST_F(UdpFixture, EveryReceivedVersionIsCheckedAndDelivered)
{
    unsigned char v3[64], v2[64];
    const int n3 = UdpClient::EncodeBufferV3(1, reinterpret_cast<const unsigned char*>("abc"), 3, v3, sizeof v3);
    const int n2 = UdpClient::EncodeBufferV2(7, reinterpret_cast<const unsigned char*>("xyz"), 3, v2, sizeof v2);
    auto badV3 = std::vector<unsigned char>(v3, v3 + n3);
    badV3[14] ^= 1;
    // 13 bytes are the shortest version-2 packet accepted, one with no content. The checksum made
    // for the full packet does not fit the shortened one, so it is worked out anew.
    auto emptyV2 = std::vector<unsigned char>(v2, v2 + 13);
    emptyV2[1] = emptyV2[2] = 0;
    { // a 13-byte version-2 packet with its CRC-16 over the 10 scrambled bytes
        uint16_t crc = 0xFFFF;
        for (int i = 3; i < 13; ++i)
            crc = common::Encrypt::UpdateCRC16(emptyV2[static_cast<size_t>(i)], crc);
        emptyV2[1] = static_cast<unsigned char>(crc);
        emptyV2[2] = static_cast<unsigned char>(crc >> 8);
    }
    const auto compact = bytes({0x32, 0x3d, 0xbe, 0xdb, 0xca, 'a', 'b', 'c'});
    // The serial 9 stands at byte 5 and the content starts at byte 13, so just the k is delivered.
    const auto ack = bytes({0x67, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 'k'});
    // The three bad datagrams go first: if one were delivered, it would take the place of an
    // expected one below and shift the rest.
    peer.SendTo(client.GetBoundPort(), badV3);                                   // dropped
    peer.SendTo(client.GetBoundPort(), std::vector<unsigned char>(v2, v2 + 12)); // too short
    peer.SendTo(client.GetBoundPort(), bytes({0x32, 1, 2, 3}));                  // too short
    peer.SendTo(client.GetBoundPort(), std::vector<unsigned char>(v3, v3 + n3));
    peer.SendTo(client.GetBoundPort(), std::vector<unsigned char>(v2, v2 + n2));
    peer.SendTo(client.GetBoundPort(), emptyV2);
    peer.SendTo(client.GetBoundPort(), compact);
    peer.SendTo(client.GetBoundPort(), ack);
    const auto got = inbox.WaitCount(5);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(deliveredText(got[0]), "abc");
    EXPECT_EQ(got[0].serial, 1);
    EXPECT_EQ(got[0].packageVersion, 0x65);
    EXPECT_EQ(got[0].from.port, peer.port);
    EXPECT_EQ(deliveredText(got[1]), "xyz");
    EXPECT_EQ(got[1].serial, 7);
    EXPECT_EQ(got[2].length, 0);
    // The client delivers two bytes, 06 00, ahead of the compact content. The literal is split
    // because \x00abc would read as one hex escape, and the length 5 keeps the zero byte from
    // ending the string.
    EXPECT_EQ(deliveredText(got[3]),
              std::string("\x06\x00"
                          "abc",
                          5));
    EXPECT_EQ(deliveredText(got[4]), "k");
    EXPECT_EQ(got[4].serial, 9);
}

TEST_F(UdpFixture, FragmentsAreJoinedInAnyOrderOnce)
{
    std::string message(2801, '\0');
    // The pattern repeats every 256 bytes and 1400 is no multiple of that, so fragments joined in
    // the wrong order would show.
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<char>(i * 7);
    // The client sends to the raw peer, which records the three fragments and plays them back.
    ASSERT_TRUE(client.SendV4(kLoop, peer.port, 42, reinterpret_cast<const unsigned char*>(message.data()), 2801));
    std::vector<std::vector<unsigned char>> fragments;
    for (int i = 0; i < 3; ++i)
        fragments.push_back(peer.Receive());
    // 2801 bytes split as 1400 + 1400 + 1, each behind a 28-byte header.
    ASSERT_EQ(fragments[2].size(), 28u + 1);
    EXPECT_EQ(fragments[0].size(), 28u + 1400);
    EXPECT_EQ(fragmentCount(fragments[0]), 3);
    EXPECT_TRUE(peer.NothingWithin(50));
    for (int i : {2, 0, 0, 1})
        peer.SendTo(client.GetBoundPort(), fragments[static_cast<size_t>(i)]);
    const auto got = inbox.WaitCount(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(deliveredText(got[0]), message);
    EXPECT_EQ(got[0].serial, 42);

    // Exactly 1400 bytes must stay one fragment, with no empty second one.
    ASSERT_TRUE(client.SendV4(kLoop, peer.port, 43, reinterpret_cast<const unsigned char*>(message.data()), 1400));
    const auto single = peer.Receive();
    EXPECT_EQ(fragmentCount(single), 1);
    peer.SendTo(client.GetBoundPort(), single);
    EXPECT_EQ(deliveredText(inbox.WaitCount(2).back()), message.substr(0, 1400));
    EXPECT_EQ(client.IncompleteMessages(), 0u); // the joined message was let go before this one came
}

TEST_F(UdpFixture, ForwardsOnlyBetweenKnownHostsAndEchoes)
{
    RawPeer target, stranger;
    ASSERT_TRUE(client.SendV4(kLoop, target.port, 5, reinterpret_cast<const unsigned char*>("hi"), 2));
    auto packet = target.Receive(); // the target is known now
    ASSERT_FALSE(packet.empty());
    packet[1] |= 1; // ask the client to forward it to the target
    peer.SendTo(client.GetBoundPort(), packet);
    const auto forwarded = target.Receive();
    ASSERT_EQ(forwarded.size(), packet.size());
    // On the way out the request bit is cleared, so the target is not asked to forward again, and
    // bytes 2 to 7 change from the destination to the address and port of the first sender.
    EXPECT_EQ(forwarded[1] & 1, 0);
    uint32_t firstSender = 0;
    std::memcpy(&firstSender, forwarded.data() + 2, 4);
    EXPECT_EQ(firstSender, kLoop.address);
    EXPECT_EQ(forwarded[6] | forwarded[7] << 8, peer.port);

    auto toStranger = packet;
    const uint16_t strangerPort = static_cast<uint16_t>(stranger.port);
    toStranger[6] = static_cast<unsigned char>(strangerPort);
    toStranger[7] = static_cast<unsigned char>(strangerPort >> 8);
    peer.SendTo(client.GetBoundPort(), toStranger);                               // no open relay
    stranger.SendTo(client.GetBoundPort(), std::vector<unsigned char>(30, 0x6E)); // unknown: no echo
    // One quiet spell covers both cases. The same 30 bytes from the known peer are answered below,
    // which shows that the sender and not the content made the difference.
    EXPECT_TRUE(stranger.NothingWithin(200));

    peer.SendTo(client.GetBoundPort(), std::vector<unsigned char>(30, 0x6E));
    const auto echo = peer.Receive();
    ASSERT_EQ(echo.size(), 21u);
    EXPECT_EQ(echo[16], 0x6E);
    EXPECT_EQ(echo[17] | echo[18] | echo[19] | echo[20], 0);
}

TEST(ReassemblyTest, BitmapCountsAndLengths)
{
    CProtocol4PackManager m;
    auto frag = [](int length) { return std::vector<unsigned char>(static_cast<size_t>(28 + length), 1); };
    // The bitmap has a bit set for each fragment still missing: of 0b111, the arrival of index 2
    // leaves 0b011. An unknown serial also gives 0, so 0 alone does not mean complete.
    EXPECT_EQ(m.GetPackageBitmap(1), 0u);
    ASSERT_TRUE(m.PackPackage(1, 3, 2, 2801, frag(1), 28, 1));
    EXPECT_EQ(m.GetPackageBitmap(1), 0b011u);
    ASSERT_TRUE(m.PackPackage(1, 3, 0, 2801, frag(1400), 28, 1400));
    ASSERT_TRUE(m.PackPackage(1, 3, 0, 2801, frag(1400), 28, 1400));
    EXPECT_EQ(m.GetPackageBitmap(1), 0b010u);
    EXPECT_FALSE(m.IsOK(1));
    ASSERT_TRUE(m.PackPackage(1, 3, 1, 2801, frag(1400), 28, 1400));
    EXPECT_TRUE(m.IsOK(1));
    EXPECT_EQ(m.VerifyLength(1), 2801);

    ASSERT_TRUE(m.PackPackage(2, 2, 0, 2800, frag(1400), 28, 1400));
    ASSERT_TRUE(m.PackPackage(2, 2, 1, 2800, frag(1), 28, 1));
    // Both fragments are there, but 1400 + 1 = 1401 does not match the announced 2800.
    EXPECT_EQ(m.VerifyLength(2), -1);
    EXPECT_FALSE(m.PackPackage(2, 2, 5, 2800, frag(1), 28, 1)); // index beyond the count

    // 32 fragments just fill the 32-bit map, where all ones less bit 0 give 0xFFFFFFFE; a count of
    // 33 or 0 is refused.
    ASSERT_TRUE(m.PackPackage(3, 32, 0, 44800, frag(1400), 28, 1400));
    EXPECT_EQ(m.GetPackageBitmap(3), 0xFFFFFFFEu);
    EXPECT_FALSE(m.PackPackage(4, 33, 0, 100, frag(1), 28, 1));
    EXPECT_FALSE(m.PackPackage(5, 0, 0, 100, frag(1), 28, 1));
}

TEST(ReassemblyTest, IncompleteMessagesExpireAndAreBounded)
{
    ManualTicks clock(1000);
    CProtocol4PackManager m;
    auto frag = [] { return std::vector<unsigned char>(29, 1); };
    // One of two fragments keeps each message incomplete, and the standing clock keeps them from
    // expiring, until the store is full.
    for (int64_t s = 0; s < static_cast<int64_t>(CProtocol4PackManager::kMaxMessages); ++s)
        ASSERT_TRUE(m.PackPackage(s, 2, 0, 2, frag(), 28, 1));
    EXPECT_FALSE(m.PackPackage(9999, 2, 0, 2, frag(), 28, 1));
    clock.Advance(CProtocol4PackManager::kExpireMs + 1);
    // The same call succeeds once the old messages have expired, and the size of 1 shows that all
    // of them were dropped.
    EXPECT_TRUE(m.PackPackage(9999, 2, 0, 2, frag(), 28, 1));
    EXPECT_EQ(m.Size(), 1u);
}
