/*
 * Checks how a server list text is parsed and how a command number is then mapped to a server
 * address. The text is either a domain list starting with a semicolon or a binary list in hex, and
 * both also come compressed behind a mark byte. The helpers build binary lists byte by byte, so
 * they must keep to the layout the parser reads. Each test appends text to a ServiceList first and
 * then asks it by command number, which the list translates to a group, such as 44 to group 18.
 */
#include "p2p/communicate/service/ServiceList.h"
#include "p2p/common/StringUtil.h"
#include "p2p/common/Zlib.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace communicate;
using communicate::detail::ServiceList;

namespace {

// Builds binary list bytes: groups of services of server records.
struct Server {
    uint16_t id;
    uint8_t a, b, c, d;
    uint16_t port;
    bool master, perfect;
};
void put16(std::string& s, uint16_t v) { s.append({static_cast<char>(v), static_cast<char>(v >> 8)}); }
void put32(std::string& s, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}
// Writes the group id in four bytes and the service count in two, then for each service a two-byte
// server count and 18 bytes per server, numbers low byte first. One service with one server thus
// takes 4 + 2 + 2 + 18 = 26 bytes.
std::string group(int32_t id, const std::vector<std::vector<Server>>& services)
{
    std::string s;
    put32(s, id);
    put16(s, static_cast<uint16_t>(services.size()));
    for (const auto& servers : services) {
        put16(s, static_cast<uint16_t>(servers.size()));
        for (const Server& r : servers) {
            put16(s, 0);
            put16(s, r.id);
            s.append({static_cast<char>(r.a), static_cast<char>(r.b), static_cast<char>(r.c), static_cast<char>(r.d)});
            put16(s, r.port);
            put16(s, 0);
            put16(s, 0);
            s.append({0, static_cast<char>(r.master), static_cast<char>(r.perfect), 0});
        }
    }
    return s;
}
std::string hex(const std::string& bytes) { return common::BinToHex(bytes.data(), static_cast<int>(bytes.size())); }
std::string packed(uint8_t mark, const std::string& bytes)
{
    // Leaves room for input that grows under compression; n goes in as the capacity and comes back
    // as the length to keep.
    std::vector<unsigned char> out(bytes.size() * 2 + 64);
    int n = static_cast<int>(out.size());
    common::Zlib::ZCompress(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                            out.data(), &n);
    return hex(std::string(1, static_cast<char>(mark)) + std::string(out.begin(), out.begin() + n));
}
uint16_t pick(ServiceList& list, uint16_t avoid, int index = 0)
{
    TSockAddr to;
    // MapServer reads id as the server to avoid and overwrites it with the one it chose.
    uint16_t id = avoid;
    EXPECT_TRUE(list.MapServer(index, 44, to, id, ServiceList::PS_FIRST));
    return id;
}

} // namespace

TEST(ServiceListTest, DomainListGroupsAndSelection)
{
    ServiceList list;
    ASSERT_TRUE(list.AppendServerList(";18:localhost:6610,127.0.0.1:6611;;x;7:127.0.0.1:1"));
    EXPECT_EQ(list.GetCommandServerCount(44), 2);
    EXPECT_EQ(list.GetCommandServerCount(5), 1);
    TSockAddr to;
    uint16_t id = 0;
    // An index past the end is no failure here: 3 lands on the second of the two servers, port
    // 6611.
    ASSERT_TRUE(list.MapServer(3, 44, to, id, ServiceList::PS_FIRST));
    EXPECT_EQ(to.port, 6611);
    ASSERT_TRUE(list.MapServer(0, 44, to, id, ServiceList::PS_FIRST));
    EXPECT_EQ(to.addr.ToString(), "127.0.0.1");
    EXPECT_EQ(to.port, 6610);
    EXPECT_FALSE(list.MapServer(0, 0, to, id, ServiceList::PS_FIRST));
    EXPECT_FALSE(list.MapServer(0, 180, to, id, ServiceList::PS_FIRST));
    EXPECT_FALSE(list.MapServer(0, 81, to, id, ServiceList::PS_FIRST)); // a service id without a group

    ASSERT_TRUE(list.AppendServerList(";18:127.0.0.1:7000"));
    EXPECT_EQ(list.GetCommandServerCount(44), 1); // the later piece replaces the group
}

TEST(ServiceListTest, InvalidEntriesAndUnresolvableHostsAreSkipped)
{
    ServiceList list;
    // A zero port, an empty host and a missing colon each void their entry. With none left the
    // group is not stored, hence -1, though the append itself still succeeds.
    ASSERT_TRUE(list.AppendServerList(";18:h:0,:80,nocolon"));
    EXPECT_EQ(list.GetCommandServerCount(44), -1);
    ASSERT_TRUE(list.AppendServerList(";18:no-such-host.invalid:80"));
    TSockAddr to;
    uint16_t id = 0;
    EXPECT_FALSE(list.MapServer(0, 44, to, id, ServiceList::PS_FIRST)); // never 255.255.255.255
    EXPECT_FALSE(list.AppendServerList(""));
}

TEST(ServiceListTest, HostNamesGoThroughTheListsResolver)
{
    std::vector<std::string> asked;
    // An empty answer means the host is unknown. Its entry keeps its place but cannot be mapped,
    // so index 1 fails below and does not fall back to the first server.
    ServiceList list([&asked](const std::string& host) {
        asked.push_back(host);
        return host == "cmd.example" ? std::string("10.1.2.3") : std::string();
    });
    ASSERT_TRUE(list.AppendServerList(";18:cmd.example:6610,gone.example:6611"));
    TSockAddr to;
    uint16_t id = 0;
    ASSERT_TRUE(list.MapServer(0, 44, to, id, ServiceList::PS_FIRST));
    EXPECT_EQ(to.addr.ToString(), "10.1.2.3");
    EXPECT_EQ(to.port, 6610);
    EXPECT_FALSE(list.MapServer(1, 44, to, id, ServiceList::PS_FIRST));
    EXPECT_EQ(asked, (std::vector<std::string>{"cmd.example", "gone.example"}));
}

TEST(ServiceListTest, BinaryListPicksPerfectThenMasterAvoidingOne)
{
    const std::string bytes = group(18, {{{5, 10, 0, 0, 1, 100, true, false}, {7, 10, 0, 0, 2, 200, false, false}}})
        + group(0, {{{9, 10, 0, 0, 3, 300, false, false}}})
        + group(1,
                {{{8, 10, 0, 0, 4, 400, false, true}, {6, 10, 0, 0, 5, 500, true, false}},
                 {{3, 0, 0, 0, 0, 600, false, false}}})
        + group(2,
                {{{8, 10, 0, 0, 7, 700, false, true},
                  {9, 10, 0, 0, 8, 800, false, true},
                  {6, 10, 0, 0, 9, 900, true, false}}});
    for (const std::string& text : {hex(bytes), packed(0xFF, bytes)}) {
        ServiceList list;
        ASSERT_TRUE(list.AppendServerList(text));
        // Group 18 has no perfect server, so the master 5 wins; with 5 to avoid the plain server 7
        // is taken, and with 7 to avoid it is the master again.
        EXPECT_EQ(pick(list, 0), 5);
        EXPECT_EQ(pick(list, 5), 7);
        EXPECT_EQ(pick(list, 7), 5);
        TSockAddr to;
        uint16_t id = 0;
        ASSERT_TRUE(list.MapServer(0, 4, to, id, ServiceList::PS_FIRST)); // group 1
        EXPECT_EQ(id, 8);                                                 // the perfect one
        id = 8;
        ASSERT_TRUE(list.MapServer(0, 4, to, id, ServiceList::PS_FIRST));
        EXPECT_EQ(id, 6);
        EXPECT_EQ(to.addr.ToString(), "10.0.0.5");
        id = 0;
        // In a binary list the index chooses the service within the group, so 1 reaches the second
        // one, whose only server has the address 0.0.0.0.
        EXPECT_FALSE(list.MapServer(1, 4, to, id, ServiceList::PS_FIRST));  // address 0
        EXPECT_FALSE(list.MapServer(0, 4, to, id, ServiceList::PS_SECOND)); // port 0
        // Only the first perfect record is looked at: when it is the one to avoid, the master
        // servers come next, not a later perfect one.
        id = 8;
        ASSERT_TRUE(list.MapServer(0, 1, to, id, ServiceList::PS_FIRST)); // group 2
        EXPECT_EQ(id, 6);
        id = 0;
        ASSERT_TRUE(list.MapServer(0, 1, to, id, ServiceList::PS_FIRST));
        EXPECT_EQ(id, 8);
        EXPECT_EQ(list.GetCommandServerCount(5), -1); // group 7 was never stored
    }
}

TEST(ServiceListTest, PackedDomainListAndMalformedInput)
{
    ServiceList domain;
    ASSERT_TRUE(domain.AppendServerList(packed(0xFE, ";18:127.0.0.1:6610")));
    EXPECT_EQ(domain.GetCommandServerCount(44), 1);

    ServiceList broken;
    EXPECT_FALSE(broken.AppendServerList("FF00112233")); // does not inflate

    // Nine servers in one service, and a record cut short: reading stops there, nothing overflows.
    std::vector<Server> nine(9, Server{1, 10, 0, 0, 1, 100, false, false});
    ServiceList big;
    ASSERT_TRUE(big.AppendServerList(hex(group(18, {nine}))));
    EXPECT_EQ(big.GetCommandServerCount(44), -1);
    const std::string whole = group(18, {{{5, 10, 0, 0, 1, 100, false, false}}});
    ServiceList cut;
    // Dropping 3 of the 26 bytes leaves 15 of the 18 the record needs, so the group is not stored,
    // yet the append answers true.
    ASSERT_TRUE(cut.AppendServerList(hex(whole.substr(0, whole.size() - 3))));
    EXPECT_EQ(cut.GetCommandServerCount(44), -1);

    // Seventy groups are more than the list takes. Command 160 belongs to group 54, so the surplus
    // must not cost the groups already read.
    std::string many;
    for (int g = 1; g <= 70; ++g)
        many += group(g, {{{5, 10, 0, 0, 1, 100, false, false}}});
    ServiceList crowded;
    ASSERT_TRUE(crowded.AppendServerList(hex(many)));
    EXPECT_EQ(crowded.GetCommandServerCount(160), 1); // group 54 is among the first 64
}
