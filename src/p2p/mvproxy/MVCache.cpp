/*
 * Finds cached videos by the hashes in their file names and trims the cache directory. Both jobs
 * share one directory scan that takes a name filter: lookups pass a hash filter and use the paths
 * found, while trimming passes an extension filter and weighs access times and sizes. Nothing is
 * remembered between calls, so each scan reads the directory again.
 */
#include "p2p/mvproxy/MVCache.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

namespace mubix_p2p::detail {

namespace {

bool isSideFile(const std::string& name)
{
    const size_t at = name.find(".info");
    return at != std::string::npos && at + 5 == name.size();
}

bool sameText(const std::string& a, const std::string& b) { return common::ToLower(a) == common::ToLower(b); }

} // namespace

// The filter sees the bare name, but the path is directory_ joined to it with no separator, so
// directory_ has to end in a slash. On true, files holds at least one entry, which is why callers
// take the front unchecked.
bool MVCache::ScanDirectoryAllFiles(std::vector<FileInfo>& files, int64_t& total, Filter filter,
                                    const std::string& argument) const
{
    files.clear();
    total = 0;
    DIR* dir = directory_.empty() ? nullptr : opendir(directory_.c_str());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || entry->d_type == DT_DIR || !filter(name, argument))
            continue;
        struct stat st {};
        const std::string path = directory_ + name;
        // An entry can vanish between readdir and stat; it is skipped and the scan goes on.
        if (stat(path.c_str(), &st) != 0)
            continue;
        files.push_back({path, static_cast<int64_t>(st.st_size), static_cast<int32_t>(st.st_atime)});
        total += st.st_size;
    }
    closedir(dir);
    return !files.empty();
}

bool MVCache::CertainExt(const std::string& name, const std::string& extension)
{
    // Only the text after the last dot counts, so x.mxtmp.info does not match mxtmp and its size
    // is not in the trimming total.
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && sameText(name.substr(dot + 1), extension);
}

bool MVCache::CertainMVHash(const std::string& name, const std::string& mvHash)
{
    if (isSideFile(name))
        return false;
    // A name without a dot is measured to its end. The stem is one 32-character hash, or two
    // joined by one character (32 + 1 + 32 = 65) with the MV hash first.
    const size_t p = std::min(name.find('.'), name.size());
    return (p == 32 || p == 65) && sameText(name.substr(0, 32), mvHash);
}

bool MVCache::CertainMP3Hash(const std::string& name, const std::string& mp3Hash)
{
    if (isSideFile(name))
        return false;
    // Only the 65-character stem has a second hash, which starts at index 33.
    const size_t p = std::min(name.find('.'), name.size());
    return p == 65 && sameText(name.substr(33, 32), mp3Hash);
}

bool MVCache::ScanByMVHash(const std::string& mvHash, std::string& path) const
{
    std::vector<FileInfo> files;
    int64_t total = 0;
    if (!ScanDirectoryAllFiles(files, total, &CertainMVHash, mvHash))
        return false;
    path = files.front().path;
    return true;
}

bool MVCache::ScanByMP3Hash(const std::string& mp3Hash, std::vector<std::string>& paths) const
{
    paths.clear();
    std::vector<FileInfo> files;
    int64_t total = 0;
    if (!ScanDirectoryAllFiles(files, total, &CertainMP3Hash, mp3Hash))
        return false;
    std::sort(files.begin(), files.end(), &FileInfo::GreaterThanAccessTime);
    for (const FileInfo& f : files)
        paths.push_back(f.path);
    return true;
}

bool MVCache::ScanByMVAndMP3Hash(const std::string& mvHash, const std::string& mp3Hash, std::string& path) const
{
    // A given MV hash decides alone: when it finds nothing, the MP3 hash is not tried.
    if (!mvHash.empty())
        return ScanByMVHash(mvHash, path);
    std::vector<std::string> paths;
    if (mp3Hash.empty() || !ScanByMP3Hash(mp3Hash, paths))
        return false;
    path = paths.front();
    return true;
}

void MVCache::Check(const Remover& remove) const
{
    if (directory_.empty())
        return;
    std::vector<FileInfo> files;
    int64_t total = 0;
    if (!ScanDirectoryAllFiles(files, total, &CertainExt, temporaryExtension_))
        return;
    const int64_t limit = sizeLimit_;
    const int64_t now = std::time(nullptr);
    const int64_t recent = now - 900;
    // Times are in seconds. With a limit of 1000, a total below 900 leaves only the 91-day age
    // rule; 950 sets a budget of 900 and 31 days; 1000 or more sets 600 and 15 days. Files read in
    // the last 15 minutes stay in every case.
    int64_t budget = -1, cutoff = now - 7862400;
    if (total >= limit) {
        budget = limit * 6 / 10;
        cutoff = now - 1296000;
    } else if (total >= limit * 9 / 10) {
        budget = limit * 9 / 10;
        cutoff = now - 2678400;
    }
    // Newest first, so the budget goes to the files used last. One that does not fit does not end
    // the walk: with 500 of 600 kept, a file of 200 is given up, yet an older one of 100 can still
    // stay.
    std::sort(files.begin(), files.end(), &FileInfo::GreaterThanAccessTime);
    int64_t kept = 0;
    for (const FileInfo& f : files) {
        const bool keep =
            f.accessTime > recent || (f.accessTime > cutoff && !(budget >= 0 && kept + f.size > budget));
        // A file that its remover keeps (one in use) still takes its room.
        if (keep || !(remove ? remove(f.path) : RemoveWithSideFile(f.path)))
            kept += f.size;
        else
            TraceAlways("video cache %s trimmed (%lld bytes; the folder held %lld of %lld)", f.path.c_str(),
                        static_cast<long long>(f.size), static_cast<long long>(total),
                        static_cast<long long>(limit));
    }
}

bool MVCache::RemoveWithSideFile(const std::string& path)
{
    DeleteFile(path);
    DeleteFile(path + ".info");
    return true;
}

} // namespace mubix_p2p::detail
