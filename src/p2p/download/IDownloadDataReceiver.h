#pragma once

#include <cstdint>

namespace mubix_p2p::detail {

// Where an HTTP origin source reports its blocks and the end of its request.
class IDownloadDataReceiver {
public:
    virtual ~IDownloadDataReceiver() = default;
    virtual void OnBlockBuffer(int32_t blockId, const unsigned char* data, int32_t size, int32_t peerId) = 0;
    virtual void OnBroken(int32_t, int64_t, int32_t) {}
    virtual void OnFinished(int32_t, int64_t, int32_t) {}
};

} // namespace mubix_p2p::detail
