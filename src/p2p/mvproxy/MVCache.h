#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mubix_p2p::detail {

// The directory of video cache files: finds a video's file by its MV hash or by its song's MP3
// hash, and trims the temporary files (those with the temporary extension) by age and by a size
// budget. An empty directory finds nothing and trims nothing.
class MVCache {
public:
    struct FileInfo {
        std::string path;
        int64_t size = 0;
        int32_t accessTime = 0;
        static bool GreaterThanAccessTime(const FileInfo& a, const FileInfo& b) { return a.accessTime > b.accessTime; }
    };
    using Filter = bool (*)(const std::string& name, const std::string& argument);
    // Removes a temporary file that trimming gives up, with its side file; false when it stays.
    using Remover = std::function<bool(const std::string& path)>;

    MVCache(std::string directory = std::string(), int64_t sizeLimit = -1,
            std::string temporaryExtension = "mxtmp")
        : directory_(std::move(directory))
        , sizeLimit_(sizeLimit)
        , temporaryExtension_(std::move(temporaryExtension))
    {
    }

    bool ScanDirectoryAllFiles(std::vector<FileInfo>& files, int64_t& total, Filter filter,
                               const std::string& argument) const;
    bool ScanByMVHash(const std::string& mvHash, std::string& path) const;
    bool ScanByMP3Hash(const std::string& mp3Hash, std::vector<std::string>& paths) const;
    bool ScanByMVAndMP3Hash(const std::string& mvHash, const std::string& mp3Hash, std::string& path) const;
    // Trims through remove, or deletes the file and its side file when remove is empty.
    void Check(const Remover& remove = Remover()) const;

    static bool CertainExt(const std::string& name, const std::string& extension);
    static bool CertainMVHash(const std::string& name, const std::string& mvHash);
    static bool CertainMP3Hash(const std::string& name, const std::string& mp3Hash);
    static bool RemoveWithSideFile(const std::string& path);

private:
    std::string directory_;
    int64_t sizeLimit_;
    std::string temporaryExtension_;
};

} // namespace mubix_p2p::detail
