#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/udp/Protocol4Packer.h"

#include <map>
#include <memory>

namespace communicate::detail {

// The incomplete version-4 messages by serial. Messages that stay incomplete expire, and only a
// bounded number is held at once.
class CProtocol4PackManager {
public:
    static constexpr uint32_t kExpireMs = 30000;
    static constexpr size_t kMaxMessages = 256;

    // False when a first fragment has an invalid count or an index beyond it.
    bool PackPackage(int64_t serial, int count, int index, int totalLength, std::vector<unsigned char>&& memory,
                     int offset, int length);
    bool IsOK(int64_t serial);
    int VerifyLength(int64_t serial);
    void CopyBuffer(int64_t serial, unsigned char* dest, int length);
    void Erase(int64_t serial);
    uint32_t GetPackageBitmap(int64_t serial);
    size_t Size();

private:
    void Expire(uint32_t now);

    common::Locker lock_;
    std::map<int64_t, std::unique_ptr<Protocol4Packer>> packers_;
};

} // namespace communicate::detail
