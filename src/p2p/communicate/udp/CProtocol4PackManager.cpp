/*
 * Gathers the fragments of version-4 messages under their serials until each message is whole. A
 * caller adds a fragment with PackPackage, asks IsOK, then uses VerifyLength and CopyBuffer and
 * ends with Erase. Each of these calls takes lock_ by itself, while Expire relies on PackPackage
 * already holding it.
 */
#include "p2p/communicate/udp/CProtocol4PackManager.h"

#include "p2p/common/Clock.h"

#include <cassert>

namespace communicate::detail {

void CProtocol4PackManager::Expire(uint32_t now)
{
    // Unsigned subtraction keeps the age right when the tick count wraps: created at 0xFFFFFF00
    // and now 0x100 gives 512 ms.
    for (auto it = packers_.begin(); it != packers_.end();)
        it = static_cast<uint32_t>(now - it->second->CreatedAt()) > kExpireMs ? packers_.erase(it) : std::next(it);
}

bool CProtocol4PackManager::PackPackage(int64_t serial, int count, int index, int totalLength,
                                        std::vector<unsigned char>&& memory, int offset, int length)
{
    common::AutoLocker hold(lock_);
    const uint32_t now = GetTickCount();
    // Runs before the lookup, so a stale message takes no new fragment and its place is free for
    // the limit check.
    Expire(now);
    auto it = packers_.find(serial);
    if (it == packers_.end()) {
        auto packer = std::make_unique<Protocol4Packer>(serial, count, totalLength, now);
        if (!packer->IsValid())
            return false;
        if (packers_.size() >= kMaxMessages) {
            TraceAlways("udp: too many incomplete messages, fragment dropped");
            return false;
        }
        it = packers_.emplace(serial, std::move(packer)).first;
    }
    // Checked against the count stored from the first fragment, because index becomes a bit number
    // and a block subscript in AddPackage.
    if (index < 0 || index >= it->second->Count())
        return false;
    it->second->AddPackage(index, std::move(memory), offset, length);
    return true;
}

bool CProtocol4PackManager::IsOK(int64_t serial)
{
    common::AutoLocker hold(lock_);
    auto it = packers_.find(serial);
    assert(it != packers_.end());
    return it->second->MissingBitmap() == 0;
}

int CProtocol4PackManager::VerifyLength(int64_t serial)
{
    common::AutoLocker hold(lock_);
    auto it = packers_.find(serial);
    // -1 means either an unknown serial or block lengths that do not add up to the announced
    // total.
    return it == packers_.end() ? -1 : it->second->BlockLengthSum();
}

void CProtocol4PackManager::CopyBuffer(int64_t serial, unsigned char* dest, int length)
{
    (void)length;
    common::AutoLocker hold(lock_);
    auto it = packers_.find(serial);
    assert(it != packers_.end() && it->second->MissingBitmap() == 0 && it->second->BlockLengthSum() == length);
    it->second->CopyBuffer(dest);
}

void CProtocol4PackManager::Erase(int64_t serial)
{
    common::AutoLocker hold(lock_);
    packers_.erase(serial);
}

uint32_t CProtocol4PackManager::GetPackageBitmap(int64_t serial)
{
    common::AutoLocker hold(lock_);
    auto it = packers_.find(serial);
    return it == packers_.end() ? 0 : it->second->MissingBitmap();
}

size_t CProtocol4PackManager::Size()
{
    common::AutoLocker hold(lock_);
    return packers_.size();
}

} // namespace communicate::detail
