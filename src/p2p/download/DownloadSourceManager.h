#pragma once

#include "p2p/communicate/service/TPeerInfo.h"
#include "p2p/download/DownloadSource.h"

#include <deque>
#include <memory>
#include <vector>

namespace mubix_p2p::detail {

class DownloadFile;

// The peers of one file: candidates (not yet contacted), connecting and downloading sources.
// Used by the manager thread only.
class DownloadSourceManager {
public:
    // Candidates beyond this many are dropped: a file greets at most a few dozen peers at a time,
    // and answers that list peers faster than they are greeted would hold them without end.
    static constexpr size_t kMaxFreeSources = 1000;
    // False when the candidate found no room.
    bool AddFreeSource(const communicate::TPeerInfo& info, bool toFront);
    bool AddConnectSource(const communicate::TPeerInfo& info, bool toFront);
    int32_t NeedConnectSource(int32_t n);
    int32_t CheckConnectSource(int32_t& needed);
    void SortConnectSource();
    int32_t FindConnectSource(int32_t userId) const;
    int32_t FindDownSource(int32_t userId) const;
    DownloadSource* GetConnectSource(int32_t index) const;
    DownloadSource* GetDownSource(int32_t index) const;
    void RemoveConnectSource(int32_t index, bool destroy);
    int32_t GetConnectSourceCount() const { return static_cast<int32_t>(connecting_.size()); }
    int32_t GetDownSourceCount() const { return static_cast<int32_t>(downloading_.size()); }
    int32_t GetFreeSourceCount() const { return static_cast<int32_t>(free_.size()); }
    int32_t GetSourceCount() const { return GetConnectSourceCount() + GetDownSourceCount() + GetFreeSourceCount(); }
    bool ExistsUserID(int32_t userId) const;
    int32_t GetRetryCount() const;
    void CheckSource(DownloadFile& file);
    void ClearSourceList(DownloadFile& file, bool keepAsCandidates);

private:
    std::vector<std::unique_ptr<DownloadSource>> connecting_;
    std::vector<std::unique_ptr<DownloadSource>> downloading_;
    std::deque<communicate::TPeerInfo> free_;
};

} // namespace mubix_p2p::detail
