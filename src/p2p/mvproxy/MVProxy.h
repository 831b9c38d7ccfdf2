#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/service/HttpResponseProcessor.h"
#include "p2p/mvproxy/IMVDataExchange.h"
#include "p2p/mvproxy/MVCache.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace communicate {
class Network;
}

namespace mubix_p2p::detail {

class MVSource;
class MVOutputSession;

// The music-video proxy on the local HTTP server: one source per video fills a cache file from
// the origin while the player reads the video from "/mv/..." addresses; a complete cached video
// is answered with its file path; a video that cannot be fetched is redirected to its origin.
class MVProxy : public IMVDataExchange {
public:
    // The cache's folder and bound trim the videos' cache files; the default trims nothing.
    explicit MVProxy(communicate::Network* network, MVCache cache = MVCache());
    ~MVProxy() override;
    MVProxy(const MVProxy&) = delete;
    MVProxy& operator=(const MVProxy&) = delete;

    bool CreateMVProxy(const std::string& url, const std::string& mvHash, int mvSize, const std::string& mp3Hash,
                       int64_t freeSpace, const std::string& savePath, std::string& address);
    bool GetMVDownloadProgress(const std::string& mvHash, const std::string& mp3Hash, int64_t& size,
                               int64_t& downloaded, int& status);
    bool CheckExistsMVByMP3Hash(const std::string& mp3Hash, std::string& path);
    void RemoveMVCache(const std::string& mvHash, const std::string& path);
    // Trims the cache folder; a video that a player is served from is never removed.
    void CheckMVCache();

    bool Filter(const std::string& host, const std::string& path);
    bool Create(int64_t sessionId, const std::string& host, const std::string& path,
                const communicate::HeaderList& headers, const unsigned char* body, int length,
                communicate::HttpResponseOperator* op);
    // One pass of the network thread; true while a player waits for bytes the proxy holds. New
    // bytes are sent to the players as they are written, so a player that only waits for the
    // origin does not need the network thread: it passes at its idle pace and takes none of the
    // locks the fetch takes meanwhile.
    bool Check();
    void Over(int64_t sessionId);

    void OnDataValid(int64_t sessionId, int start, int length, IFileRead& source) override;
    void OnGetFileSize(int64_t sessionId, int size) override;

    std::string BuildProxyURL(const std::string& url, const std::string& mvHash, const std::string& savePath,
                              const std::string& sourceKey);
    static bool GetURLHostAndDocument(const std::string& url, std::string& host, std::string& document);
    static std::string GetURLEncodedHost(const std::string& host);
    bool CheckSourceKey(const std::string& path, std::string& key);
    std::shared_ptr<MVSource> GetSource(const std::string& key);
    // The first range of a "Range: bytes=" header, read in 64 bits: first-last, first- or -suffix.
    struct ByteRange {
        int64_t first = -1;  // -1 for a suffix range
        int64_t last = -1;   // -1: to the end
        int64_t suffix = -1; // the length of a suffix range ("bytes=-N")
    };
    // False when no range is asked, or none that can be read (the whole video is then answered).
    static bool CheckRequestRanges(const communicate::HeaderList& headers, ByteRange& range);
    // What an output session is asked for: start and end (-1: from the head, to the end), or the
    // length of a suffix that is placed once the video's size is known.
    struct Placement {
        int start = -1;
        int end = -1;
        int suffix = -1;
    };
    // Places the asked range (ranged false: none) in a video of the given size (0 or below: not
    // known yet); false when it cannot be served.
    static bool PlaceRange(bool ranged, const ByteRange& range, int64_t size, Placement& place);

private:
    class Route;
    bool PumpSessions();
    bool RemoveIdleCache(const std::string& path);

    communicate::Network* network_;
    common::Locker sourceLock_;
    common::Locker sessionLock_;
    common::Locker urlLock_;
    Route* processor_; // one reference held
    std::map<std::string, std::shared_ptr<MVSource>> sources_;
    std::map<int64_t, std::unique_ptr<MVOutputSession>> sessions_;
    std::map<std::string, std::string> urls_;
    MVCache cache_;
    std::atomic<bool> cacheCheckPending_{false};
};

} // namespace mubix_p2p::detail
