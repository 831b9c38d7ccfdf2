#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mubix_p2p::detail {

// The side file of a video cache file: the video's size and the byte ranges the cache holds,
// with a check over the whole file, so a fetch resumes after a restart.
class MVSourceInfo {
public:
    using Range = std::pair<int64_t, int64_t>; // (start, length)

    explicit MVSourceInfo(std::string path)
        : path_(std::move(path))
    {
    }

    void SetFileSize(int32_t size) { fileSize_ = size; }
    bool Write(const std::vector<Range>& ranges) const;
    bool Read(std::vector<Range>& ranges, int32_t& fileSize) const;
    void Delete() const;

private:
    std::string path_;
    int32_t fileSize_ = -1;
};

} // namespace mubix_p2p::detail
