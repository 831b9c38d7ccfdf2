/*
 * Moves peers through three stages and owns the sources made for them. AddFreeSource queues
 * candidates, NeedConnectSource turns them into connecting sources, and CheckConnectSource starts
 * the transport of verified ones and moves them to the downloading list. CheckSource drops the
 * sources that fail their check, and ClearSourceList empties both source lists. Sources are
 * addressed by list index, so an index holds only until the next call that adds, sorts or removes.
 */
#include "p2p/download/DownloadSourceManager.h"

#include "p2p/download/DownloadFile.h"

#include <algorithm>
#include <cassert>

namespace mubix_p2p::detail {

bool DownloadSourceManager::AddFreeSource(const communicate::TPeerInfo& info, bool toFront)
{
    // A full list keeps its front, the peers to be greeted first: a direct peer still goes there,
    // in place of the last, and a peer for the end finds no room.
    const bool full = free_.size() >= kMaxFreeSources;
    if (full && !toFront)
        return false;
    if (full)
        free_.pop_back();
    if (toFront)
        free_.push_front(info);
    else
        free_.push_back(info);
    return !full;
}

bool DownloadSourceManager::AddConnectSource(const communicate::TPeerInfo& info, bool toFront)
{
    // Candidates are not checked for duplicates when queued, so a user id already connecting or
    // downloading is turned away here.
    if (ExistsUserID(info.userId))
        return false;
    auto s = std::make_unique<DownloadSource>(info);
    if (toFront)
        connecting_.insert(connecting_.begin(), std::move(s));
    else
        connecting_.push_back(std::move(s));
    return true;
}

int32_t DownloadSourceManager::NeedConnectSource(int32_t n)
{
    int32_t made = 0;
    // A duplicate candidate is used up without being counted: with n = 2 and A (already
    // connecting), B, C queued, A is dropped, B and C are made, and 2 is returned.
    while (made < n && !free_.empty()) {
        const communicate::TPeerInfo info = free_.front();
        free_.pop_front();
        if (AddConnectSource(info, false))
            ++made;
    }
    return made;
}

int32_t DownloadSourceManager::CheckConnectSource(int32_t& needed)
{
    int32_t pending = 0;
    // Runs from the back and stops once needed reaches 0, so the returned count covers only the
    // unverified sources visited. With A verified, B not, C verified and needed = 1, C moves and
    // the result is 0.
    for (size_t i = connecting_.size(); i-- > 0 && needed > 0;) {
        if (connecting_[i]->GetStatus() == DownloadSource::Verified) {
            connecting_[i]->StartTransport();
            downloading_.push_back(std::move(connecting_[i]));
            --needed;
        } else {
            ++pending;
        }
    }
    // The moved sources left null slots behind; erasing them after the loop keeps its indices
    // valid.
    connecting_.erase(std::remove(connecting_.begin(), connecting_.end(), nullptr), connecting_.end());
    return pending;
}

void DownloadSourceManager::SortConnectSource()
{
    // The comparison dereferences every entry, so the list must hold no null slots here.
    std::stable_sort(connecting_.begin(), connecting_.end(),
                     [](const auto& a, const auto& b) { return a->rtt < b->rtt; });
}

int32_t DownloadSourceManager::FindConnectSource(int32_t userId) const
{
    // Slots can be null while CheckSource is sweeping the list, hence the test before the call.
    for (size_t i = 0; i < connecting_.size(); ++i)
        if (connecting_[i] && connecting_[i]->IsUserID(userId))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t DownloadSourceManager::FindDownSource(int32_t userId) const
{
    for (size_t i = 0; i < downloading_.size(); ++i)
        if (downloading_[i] && downloading_[i]->IsUserID(userId))
            return static_cast<int32_t>(i);
    return -1;
}

DownloadSource* DownloadSourceManager::GetConnectSource(int32_t index) const
{
    return index >= 0 && index < GetConnectSourceCount() ? connecting_[static_cast<size_t>(index)].get() : nullptr;
}

DownloadSource* DownloadSourceManager::GetDownSource(int32_t index) const
{
    return index >= 0 && index < GetDownSourceCount() ? downloading_[static_cast<size_t>(index)].get() : nullptr;
}

void DownloadSourceManager::RemoveConnectSource(int32_t index, bool destroy)
{
    assert(index >= 0 && index < GetConnectSourceCount() && "DownloadSourceManager::DeleteConnectSource out of range");
    auto it = connecting_.begin() + index;
    // Releasing keeps the erase below from deleting the source, so the caller must already hold
    // its pointer.
    if (!destroy)
        it->release(); // the caller has taken the source over
    connecting_.erase(it);
}

bool DownloadSourceManager::ExistsUserID(int32_t userId) const
{
    return FindConnectSource(userId) >= 0 || FindDownSource(userId) >= 0;
}

int32_t DownloadSourceManager::GetRetryCount() const
{
    switch (GetDownSourceCount()) {
    case 0: return 0;
    case 1: return 8;
    case 2: return 6;
    case 3:
    case 4: return 4;
    default: return 2;
    }
}

void DownloadSourceManager::CheckSource(DownloadFile& file)
{
    const int32_t retries = GetRetryCount();
    for (auto& s : connecting_) {
        if (!s->CheckSource(file, retries)) {
            // The file gets the source while it still exists; only then is it destroyed. The slot
            // stays as null until both sweeps end, so the vectors keep their size under the loops.
            file.FreeDownSource(*s, true);
            s.reset();
        }
    }
    for (auto& s : downloading_) {
        if (!s->CheckSource(file, retries)) {
            file.FreeDownSource(*s, true);
            s.reset();
        } else {
            file.CheckDownSourceBlocks(*s, -1);
        }
    }
    connecting_.erase(std::remove(connecting_.begin(), connecting_.end(), nullptr), connecting_.end());
    downloading_.erase(std::remove(downloading_.begin(), downloading_.end(), nullptr), downloading_.end());
}

void DownloadSourceManager::ClearSourceList(DownloadFile& file, bool keep)
{
    for (auto* list : {&downloading_, &connecting_}) {
        for (auto& s : *list) {
            // Each peer goes to the front, so the order reverses: downloading A, B and connecting
            // C, D leave D, C, B, A ahead of the older candidates.
            if (keep)
                free_.push_front(s->peer);
            file.FreeDownSource(*s, false);
        }
        list->clear();
    }
}

} // namespace mubix_p2p::detail
