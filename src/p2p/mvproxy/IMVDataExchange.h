#pragma once

#include <cstdint>

namespace mubix_p2p::detail {

// What an MV source reports to the proxy, never with a lock of the source held. A start or a
// length below 0 means the source failed.
class IMVDataExchange {
public:
    virtual ~IMVDataExchange() = default;
    virtual void OnDataValid(int64_t sessionId, int start, int length) = 0;
    virtual void OnGetFileSize(int64_t sessionId, int size) = 0;
};

} // namespace mubix_p2p::detail
