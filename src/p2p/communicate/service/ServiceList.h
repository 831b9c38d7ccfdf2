#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/service/TInAddr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace communicate::detail {

// The command servers of the peer-to-peer service by group, and the choice of a server for a
// command. Filled once from the server list text; read for every command sent by service id.
class ServiceList {
public:
    enum PortSelection { PS_FIRST = 0, PS_SECOND = 1, PS_THIRD = 2, PS_THIRD_OR_SECOND = 3 };

    static constexpr int kMaxGroups = 64;
    static constexpr int kMaxServers = 8;

    // One server record of a binary list.
    struct TAppCharacteristics {
        uint16_t unused = 0;
        uint16_t serverId = 0;
        TInAddr address = TInAddr::FromLong(0);
        uint16_t ports[3] = {0, 0, 0};
        uint8_t flags[4] = {0, 0, 0, 0}; // unused, master, perfect, unused
        bool IsMaster() const { return flags[1] != 0; }
        bool IsPerfect() const { return flags[2] != 0; }
    };
    // One entry a command can be aimed at: a host name with a port, or up to eight servers.
    struct TAppService {
        std::vector<TAppCharacteristics> servers;
        std::vector<const TAppCharacteristics*> ordered;
        std::string host;
        int port = 0;
    };
    struct TBalanceService {
        int32_t groupId = -1;
        std::vector<TAppService> services;
    };

    // Turns a host name of the list into a dotted-quad address, "" when it does not resolve.
    using Resolver = std::function<std::string(const std::string& host)>;

    // Host names are resolved by the system's resolver unless another one is given.
    explicit ServiceList(Resolver resolve = {});

    bool AppendServerList(const std::string& text);
    int GetCommandServerCount(int serviceId);
    bool MapServer(int index, int serviceId, TSockAddr& out, uint16_t& serverId, int portSelection);
    // The group of a service id; 0 when it has none.
    static int GroupOf(int serviceId);

private:
    bool AppendServerListFromDomain(const std::string& text);
    bool AppendServerListFromAck(const std::string& bytes);
    void StoreGroup(TBalanceService group);
    const TAppService* GetAppService(int index, int serviceId);
    // The server of a command, under lock_: a host still to look up with its port, or an address
    // and port of the list with the server's id.
    bool ChooseServer(int index, int serviceId, uint16_t avoid, int portSelection, std::string& host, TInAddr& address,
                      int& port, uint16_t& chosenId);
    static const TAppCharacteristics* SelectPerfectService(TAppService& service, uint16_t avoid);
    static std::string Decompress(const std::string& packed);
    static void TracePacked(uint8_t mark, const std::string& bytes);

    Resolver resolve_;
    common::Locker lock_;
    std::unique_ptr<std::vector<TBalanceService>> groups_;
};

} // namespace communicate::detail
