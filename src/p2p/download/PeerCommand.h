#pragma once

#include "p2p/communicate/service/TPeerInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mubix_p2p::detail {

// A command server's answer to a source search, as the file takes it.
struct TResponseSourceInfo {
    unsigned char hashId[16] = {};
    uint32_t receiveTick = 0;
    uint16_t result = 0;
    int32_t peerCount = 0;
    std::vector<communicate::TPeerInfo> peers;
};

// The command bodies the engine exchanges with command servers and peers, byte by byte; both
// directions, so the demo service's server and peers speak exactly what the engine reads.
class PeerCommand {
public:
    using Bytes = std::vector<unsigned char>;
    static constexpr uint16_t kSearch = 0x101;
    static constexpr uint16_t kCallMe = 0x2A;
    static constexpr uint16_t kCheckSum = 0x32;
    static constexpr uint16_t kCheckSumAnswer = 0x33;
    static constexpr uint16_t kGetData = 0x34;
    static constexpr uint16_t kData = 6;
    static constexpr uint16_t kFound = 0x90;

    struct Search {
        unsigned char hashId[16] = {};
        int32_t userId = 0;
        uint8_t natType = 0;
    };
    struct CheckSum {
        unsigned char hashId[16] = {};
        int32_t fileSize = 0;
        int32_t userId = 0;
    };
    struct CheckSumAnswer {
        unsigned char hashId[16] = {};
        int64_t fileSize = 0;
        int32_t userId = 0;
        uint8_t result = 0; // 0 has the file, 1 does not, 2 refuses
        std::string name;   // UTF-8
    };
    struct GetData {
        unsigned char hashId[16] = {};
        int32_t userId = 0;
        std::vector<uint32_t> blockIds; // empty: the transfer is over
    };
    struct Data {
        unsigned char hashId[16] = {};
        int32_t userId = 0;
        int32_t blockId = 0;
        const unsigned char* bytes = nullptr;
        int32_t length = 0;
    };

    static Bytes BuildSearch(const Search& s);
    static bool ParseSearch(const unsigned char* data, int length, Search& out);
    static Bytes BuildSearchAnswer(const unsigned char hashId[16], uint16_t result,
                                   const std::vector<communicate::TPeerInfo>& peers);
    static bool ParseSearchAnswer(const unsigned char* data, int length, TResponseSourceInfo& out);
    static Bytes BuildCallMe(const unsigned char hashId[16], int32_t fileSize, int32_t ownUserId, uint32_t ownAddress,
                             uint16_t ownPort, int32_t peerUserId);
    static Bytes BuildCheckSum(const CheckSum& c, uint8_t natType);
    static bool ParseCheckSum(const unsigned char* data, int length, CheckSum& out);
    static Bytes BuildCheckSumAnswer(const CheckSumAnswer& a);
    static bool ParseCheckSumAnswer(const unsigned char* data, int length, CheckSumAnswer& out);
    static Bytes BuildGetData(const GetData& g);
    static bool ParseGetData(const unsigned char* data, int length, GetData& out);
    static Bytes BuildData(const unsigned char hashId[16], int32_t userId, int32_t blockId, const unsigned char* bytes,
                           uint16_t length);
    // The block's bytes point into data.
    static bool ParseData(const unsigned char* data, int length, Data& out);
};

} // namespace mubix_p2p::detail
