#pragma once

#include <cstdint>
#include <string>

namespace mubix_p2p {

// The state of a file in the engine.
enum KDownStatus : int32_t {
    DS_INIT = 0,
    DS_SEARCHING = 2, // started without a known size
    DS_TRANSFERRING = 3,
    DS_ACTIVE_OTHER = 4,
    DS_STOPPED = 5,
};

// Why a segment failed: the file gave up on its sources (1 to 3) or the segment was stopped.
enum KDownErrorCode : int32_t {
    DE_SEARCH_LIMIT = 1,
    DE_SEARCH_UNANSWERED = 2,
    DE_NO_SOURCE = 3,
    DE_STOPPED = 10,
};

// A file handed to the engine: its hash id, its origin URL (also the caller's key) and its size.
struct P2PFileParams {
    unsigned char hashId[16] = {};
    std::string CloudURL;
    int32_t FileSize = 0;
};

// The download statistics of one file.
struct TDownloadStatistics {
    int64_t avgSpeed = 0;
    int64_t avgWanSpeed = 0;
    int64_t avgHttpSpeed = 0;
    int64_t totalBytes = 0;
    int64_t wanBytes = 0;
    int64_t httpBytes = 0;
    int32_t wanSpeedPerSource = 0;
    int32_t connectCount = 0;
    int32_t validSourceCount = 0;
    int32_t recvBlockCount = 0;
    int32_t duplicateBlockCount = 0;
};

} // namespace mubix_p2p
