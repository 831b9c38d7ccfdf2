#pragma once

#include <cstdint>
#include <string>

namespace mubix_p2p::detail {

// The engine-wide settings a file asks for.
class IFtpInfoProvider {
public:
    virtual ~IFtpInfoProvider() = default;
    virtual int32_t GetMaxSeaFileCount() const = 0;
    virtual int32_t GetMaxSourceCount() const = 0;
    virtual int32_t GetDowningCount() const = 0;
    virtual bool QueryPlayBuffer(const std::string& url, int32_t& position, int32_t& length) = 0;
    virtual int32_t GetMinDownloadSpeed() const = 0;
    // Work was queued for the thread that drives the files (an origin's bytes arrived).
    virtual void WakeManager() {}
};

} // namespace mubix_p2p::detail
