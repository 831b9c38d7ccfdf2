/*
 * Keeps groups of servers and turns a service id and an index into an address and port.
 * AppendServerList recognises the form of a list and passes it to the text or the binary parser,
 * and both put finished groups in through StoreGroup, where a later group replaces an earlier one
 * with the same id. MapServer finds the group of a service, lets ChooseServer pick an entry under
 * lock_, and resolves a host name after the lock is released. Pointers into the groups are good
 * only while lock_ is held.
 */
#include "p2p/communicate/service/ServiceList.h"

#include "p2p/common/Clock.h"
#include "p2p/common/MemoryStream.h"
#include "p2p/common/StringUtil.h"
#include "p2p/common/Zlib.h"
#include "p2p/communicate/http/HttpUrl.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <cstdio>
#include <zlib.h>

namespace communicate::detail {

namespace {

// Service id -> group id; 0 means the service id has no group.
struct GroupRange {
    // Both ends belong to the range: {8, 9, 12} puts services 8 and 9 in group 12.
    int first, last, group;
};
// Several services may share a group, as 8, 9 and 15 share 12. An id in a gap, such as 81, has no
// group.
constexpr GroupRange kCmdHeader[] = {
    {1, 2, 2},      {3, 3, 8},      {4, 4, 1},      {5, 5, 7},      {6, 6, 9},      {7, 7, 10},     {8, 9, 12},
    {10, 10, 29},   {11, 11, 11},   {12, 12, 5},    {13, 13, 27},   {14, 14, 4},    {15, 15, 12},   {16, 16, 1},
    {17, 17, 3},    {18, 18, 13},   {19, 19, 14},   {20, 20, 19},   {21, 21, 1},    {22, 22, 4},    {23, 23, 22},
    {24, 24, 1},    {25, 25, 6},    {26, 26, 24},   {27, 27, 16},   {28, 28, 1},    {29, 30, 20},   {31, 31, 1},
    {32, 32, 25},   {33, 33, 1},    {34, 34, 31},   {35, 35, 23},   {36, 40, 1},    {41, 41, 15},   {42, 42, 13},
    {43, 43, 17},   {44, 47, 18},   {48, 48, 19},   {49, 55, 1},    {56, 59, 21},   {60, 60, 28},   {61, 62, 1},
    {63, 64, 27},   {65, 65, 35},   {66, 69, 1},    {70, 70, 22},   {71, 73, 20},   {74, 74, 1},    {75, 76, 26},
    {77, 77, 30},   {78, 78, 26},   {79, 80, 1},    {82, 82, 2},    {90, 90, 32},   {91, 91, 28},   {93, 93, 33},
    {94, 94, 34},   {95, 95, 37},   {96, 96, 38},   {100, 100, 28}, {101, 101, 39}, {102, 102, 40}, {103, 103, 41},
    {104, 104, 6},  {105, 105, 42}, {121, 121, 18}, {122, 122, 43}, {123, 123, 44}, {124, 124, 6},  {125, 125, 18},
    {126, 126, 20}, {127, 127, 45}, {128, 128, 38}, {129, 129, 46}, {130, 130, 28}, {131, 131, 47}, {133, 133, 48},
    {134, 134, 36}, {135, 135, 20}, {137, 137, 49}, {138, 138, 48}, {139, 139, 50}, {156, 156, 51}, {157, 158, 52},
    {159, 159, 53}, {160, 160, 54}};

// Compared with the buffer size before it is doubled, so the last buffer tried may be larger than
// this.
constexpr size_t kMaxInflated = 16 * 1024 * 1024;

} // namespace

// An empty resolver is replaced by ResolveHost, so MapServer can call resolve_ without a check.
ServiceList::ServiceList(Resolver resolve)
    : resolve_(resolve ? std::move(resolve) : Resolver(ResolveHost))
{
}

int ServiceList::GroupOf(int serviceId)
{
    for (const GroupRange& r : kCmdHeader)
        if (serviceId >= r.first && serviceId <= r.last)
            return r.group;
    return 0;
}

// The unpacked size is not known beforehand, so the buffer starts at a guess and doubles whenever
// zlib finds it too small. 100 packed bytes start with 5120, as 5 * 100 + 1024 is less; 1000 bytes
// start with 6024. Other errors and reaching the limit give an empty string, which callers take as
// failure.
std::string ServiceList::Decompress(const std::string& packed)
{
    uLongf size = std::max<uLongf>(5 * packed.size() + 1024, 5120);
    for (;;) {
        std::string out(size, '\0');
        uLongf length = size;
        const int r = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
        if (r == Z_OK) {
            out.resize(length);
            return out;
        }
        if (r != Z_BUF_ERROR || size >= kMaxInflated)
            return std::string();
        size *= 2;
    }
}

// Only writes a trace: the mark and the compressed bytes in hex, laid out like the marked lists
// that AppendServerList accepts.
void ServiceList::TracePacked(uint8_t mark, const std::string& bytes)
{
    std::vector<unsigned char> out(bytes.size() * 2 + 10);
    int length = static_cast<int>(out.size());
    if (common::Zlib::ZCompress(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                out.data(), &length))
        TraceAlways("encryptedBuffer: %s", (common::BinToHex(&mark, 1) + common::BinToHex(out.data(), length)).c_str());
    else
        TraceAlways("encryptedBuffer: failed");
}

// Takes a list in one of several forms. Text that begins with ';' is a domain list as it stands;
// anything else must be hex. Its first byte may be a mark for zlib data, 0xFF before binary
// records and 0xFE before a domain list. True means the form was recognised and read, not that a
// group was stored.
bool ServiceList::AppendServerList(const std::string& text)
{
    if (text.empty())
        return false;
    if (text[0] == ';') {
        TracePacked(0xFE, text);
        return AppendServerListFromDomain(text);
    }
    const std::string bytes = common::HexToBin(text);
    if (bytes.empty())
        return false;
    const auto mark = static_cast<uint8_t>(bytes[0]);
    // Without a mark the first byte already belongs to the first record, so the bytes are passed
    // on whole.
    if (mark != 0xFF && mark != 0xFE) {
        TracePacked(0xFF, bytes);
        return AppendServerListFromAck(bytes);
    }
    const std::string inflated = Decompress(bytes.substr(1));
    if (inflated.empty())
        return false;
    if (mark == 0xFE && inflated[0] == ';')
        return AppendServerListFromDomain(inflated);
    return AppendServerListFromAck(mark == 0xFE ? bytes : inflated);
}

// The caller holds lock_. A group with a known id is replaced as a whole, not merged, and this
// still works when the list is full; only a new id is dropped then. Adding a group may move the
// stored ones in memory.
void ServiceList::StoreGroup(TBalanceService group)
{
    if (!groups_)
        groups_ = std::make_unique<std::vector<TBalanceService>>();
    for (TBalanceService& stored : *groups_) {
        if (stored.groupId == group.groupId) {
            stored = std::move(group);
            return;
        }
    }
    if (static_cast<int>(groups_->size()) >= kMaxGroups) {
        TraceAlways("server list: more than %d groups, group %d dropped", kMaxGroups, group.groupId);
        return;
    }
    groups_->push_back(std::move(group));
}

// Reads groups separated by ';', each an id, a colon and host:port entries separated by commas.
// ";4:alpha:7000,beta:7001" gives group 4 with two services, alpha on 7000 and beta on 7001. The
// text before the leading ';' is an empty piece and is skipped.
bool ServiceList::AppendServerListFromDomain(const std::string& text)
{
    common::AutoLocker hold(lock_);
    if (!groups_)
        groups_ = std::make_unique<std::vector<TBalanceService>>();
    size_t start = 0;
    // When no separator is left, end is the text size and start becomes one more, which ends the
    // loop. The same pattern walks the entries below.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        // Only the first colon separates the id; later ones belong to the entries.
        const size_t colon = piece.find(':');
        int groupId = 0;
        if (piece.empty() || colon == std::string::npos
            || std::sscanf(piece.substr(0, colon).c_str(), "%d", &groupId) != 1)
            continue;
        TBalanceService group;
        group.groupId = groupId;
        const std::string entries = piece.substr(colon + 1);
        size_t at = 0;
        while (at <= entries.size()) {
            size_t comma = entries.find(',', at);
            if (comma == std::string::npos)
                comma = entries.size();
            const std::string entry = entries.substr(at, comma - at);
            at = comma + 1;
            if (entry.empty())
                continue;
            const size_t sep = entry.find(':');
            if (sep == std::string::npos) {
                TraceAlways("found invalid server<domain:port>: %s", entry.c_str());
                continue;
            }
            const std::string host = entry.substr(0, sep), portText = entry.substr(sep + 1);
            int port = 0;
            // A bad entry is traced and dropped alone; the other entries of its group are still
            // read.
            if (host.empty() || std::sscanf(portText.c_str(), "%d", &port) != 1 || port <= 0) {
                TraceAlways("found invalid server<domain:port>: %s:%s", host.c_str(), portText.c_str());
                continue;
            }
            TAppService service;
            service.host = host;
            service.port = port;
            group.services.push_back(std::move(service));
        }
        // Id 0 stands for "no group" in GroupOf, so it is not stored. A group left without a valid
        // entry is dropped too, and so cannot replace a good one stored earlier.
        if (groupId != 0 && !group.services.empty())
            StoreGroup(std::move(group));
    }
    return true;
}

// Reads binary records: a 4-byte group id, a 2-byte service count, then for each service a 2-byte
// server count and its servers. A group with one service of two servers takes 4 + 2 + 2 + 2 * 18 =
// 44 bytes.
bool ServiceList::AppendServerListFromAck(const std::string& bytes)
{
    common::AutoLocker hold(lock_);
    if (!groups_)
        groups_ = std::make_unique<std::vector<TBalanceService>>();
    common::MemoryStream in(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    auto left = [&] { return in.GetSize() - in.GetPosition(); };
    // A record that ends early or holds more servers than a service can is where reading stops.
    while (left() >= 6) {
        TBalanceService group;
        group.groupId = in.ReadInt32();
        const int count = in.ReadUInt16();
        bool whole = true;
        for (int i = 0; i < count && whole; ++i) {
            if (left() < 2) {
                whole = false;
                break;
            }
            const int servers = in.ReadUInt16();
            // One server takes 18 bytes: 2 unused, 2 for its id, 4 for the address, 6 for three
            // ports and 4 for flags. Checking the whole run first means the loop below needs no
            // check for each field.
            if (servers > kMaxServers || left() < servers * 18) {
                TraceAlways("server list: service with %d servers or cut short, reading stops", servers);
                whole = false;
                break;
            }
            TAppService service;
            for (int k = 0; k < servers; ++k) {
                TAppCharacteristics c;
                c.unused = in.ReadUInt16();
                c.serverId = in.ReadUInt16();
                uint32_t address = 0;
                in.Read(&address, 4);
                c.address = TInAddr::FromLong(address);
                for (uint16_t& p : c.ports)
                    p = in.ReadUInt16();
                in.Read(c.flags, 4);
                service.servers.push_back(c);
            }
            group.services.push_back(std::move(service));
        }
        // The unfinished group is thrown away, but groups stored from earlier records stay and the
        // call still returns true.
        if (!whole)
            break;
        if (group.groupId > 0)
            StoreGroup(std::move(group));
    }
    return true;
}

// The caller holds lock_ and must not keep the pointer beyond it, since StoreGroup may replace or
// move the group. The index wraps around: index 5 among three services picks number 2, so callers
// can count upwards without knowing the size.
const ServiceList::TAppService* ServiceList::GetAppService(int index, int serviceId)
{
    if (serviceId < 1 || serviceId > 179 || !groups_ || index < 0)
        return nullptr;
    const int groupId = GroupOf(serviceId);
    if (groupId == 0)
        return nullptr;
    for (TBalanceService& g : *groups_)
        if (g.groupId == groupId && !g.services.empty())
            return &g.services[static_cast<size_t>(index) % g.services.size()];
    return nullptr;
}

// Answers -1 when the service has no stored group, and 0 when the group is stored but empty.
int ServiceList::GetCommandServerCount(int serviceId)
{
    common::AutoLocker hold(lock_);
    if (serviceId < 1 || serviceId > 179 || !groups_)
        return -1;
    const int groupId = GroupOf(serviceId);
    for (const TBalanceService& g : *groups_)
        if (g.groupId == groupId && groupId != 0)
            return static_cast<int>(g.services.size());
    return -1;
}

// Prefers the first perfect server, then the masters, then the rest, passing over the id to avoid
// where another is left.
const ServiceList::TAppCharacteristics* ServiceList::SelectPerfectService(TAppService& service, uint16_t avoid)
{
    if (service.servers.empty())
        return nullptr;
    // Only the first perfect server is preferred; when it is the one to avoid, the order below
    // decides, so a second perfect server does not jump ahead of the masters.
    for (const TAppCharacteristics& c : service.servers) {
        if (c.IsPerfect()) {
            if (c.serverId != avoid)
                return &c;
            break;
        }
    }
    // The order is built on first use and kept. It holds pointers into service.servers, so that
    // vector must not change afterwards; new data arrives as a whole new group whose order is
    // still empty.
    if (service.ordered.size() != service.servers.size()) {
        service.ordered.clear();
        for (const TAppCharacteristics& c : service.servers)
            service.ordered.push_back(&c);
        // No server is ranked, so the order is master servers first, each class in list order.
        std::stable_sort(
            service.ordered.begin(), service.ordered.end(),
            [](const TAppCharacteristics* a, const TAppCharacteristics* b) { return a->IsMaster() && !b->IsMaster(); });
    }
    for (const TAppCharacteristics* c : service.ordered)
        if (c->serverId != avoid)
            return c;
    // Reached when every server has the id to avoid: the last in order is returned, so a service
    // with a single server still gets an answer.
    return service.ordered.back();
}

// serverId works both ways: on entry it is the id to avoid, on success the id chosen, or 0 for a
// server named by host. On failure neither out nor serverId is changed.
bool ServiceList::MapServer(int index, int serviceId, TSockAddr& out, uint16_t& serverId, int portSelection)
{
    std::string host;
    TInAddr address = TInAddr::FromLong(0);
    int port = 0;
    uint16_t chosenId = 0;
    {
        common::AutoLocker hold(lock_);
        if (!ChooseServer(index, serviceId, serverId, portSelection, host, address, port, chosenId))
            return false;
    }
    // A server named by its host is looked up with the list free: the look-up may wait.
    if (!host.empty()) {
        const std::string resolved = resolve_(host);
        if (resolved.empty()) { // never use a host that does not resolve as an address
            TraceAlways("server host %s does not resolve", host.c_str());
            return false;
        }
        address = TInAddr::FromString(resolved);
    }
    // An address of all zeros or all ones names no single server, and port 0 cannot be sent to, so
    // such an entry counts as a failure.
    if (address.address == 0 || address.address == 0xFFFFFFFFu || port == 0)
        return false;
    out.addr = address;
    out.port = port;
    serverId = chosenId;
    return true;
}

// Called with lock_ held. It copies host, address and port out, so that MapServer needs nothing
// from the list once the lock is free. An entry with a host name leaves address and chosenId
// untouched, and avoid and portSelection play no part in it.
bool ServiceList::ChooseServer(int index, int serviceId, uint16_t avoid, int portSelection, std::string& host,
                               TInAddr& address, int& port, uint16_t& chosenId)
{
    // The cast is needed because SelectPerfectService stores its order in the service.
    auto* service = const_cast<TAppService*>(GetAppService(index, serviceId));
    if (!service)
        return false;
    if (!service->host.empty()) {
        host = service->host;
        port = service->port;
    } else {
        const TAppCharacteristics* c = SelectPerfectService(*service, avoid);
        if (!c)
            return false;
        address = c->address;
        switch (portSelection) {
        case PS_FIRST: port = c->ports[0]; break;
        case PS_SECOND: port = c->ports[1]; break;
        case PS_THIRD: port = c->ports[2]; break;
        // Any other selection prefers the third port and falls back to the second: ports 80, 8000,
        // 0 give 8000, while 80, 8000, 9000 give 9000.
        default: port = c->ports[2] != 0 ? c->ports[2] : c->ports[1]; break;
        }
        chosenId = c->serverId;
    }
    return true;
}

} // namespace communicate::detail
