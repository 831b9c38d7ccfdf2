#pragma once

#include "p2p/download/DownloadDefs.h"
#include "p2p/download/IDownloadSegmentListener.h"

#include <memory>
#include <string>

namespace communicate {
class Network;
}

namespace mubix_p2p {

namespace detail {
class CFtpManagerImpl;
}

// The download engine as the application sees it: files addressed by their origin URL, byte
// ranges asked for and withdrawn, fetched in 1024-byte blocks from peers and the origin at once.
class CFtpManager {
public:
    CFtpManager();
    ~CFtpManager();
    CFtpManager(const CFtpManager&) = delete;
    CFtpManager& operator=(const CFtpManager&) = delete;

    void SetNetwork(communicate::Network* network);
    bool Start();
    // Ends the manager thread (tests and shutdown); files are dropped.
    bool Stop();
    bool AddDownloadFile(const P2PFileParams& params);
    bool DeleteDownloadFile(const std::string& url);
    int64_t GetDownloadFileSize(const std::string& url);
    bool AddDownloadSegment(const std::string& url, int64_t begin, int32_t length, IDownloadSegmentListener* l);
    IDownloadSegmentListener* RemoveDownloadSegment(const std::string& url, int64_t begin, int32_t length);
    void StopDownloadFile(const std::string& url);
    bool GetDownloadStatistics(const std::string& url, TDownloadStatistics* out);
    void StopAllDownloadFile();

private:
    std::unique_ptr<detail::CFtpManagerImpl> m_Impl;
};

} // namespace mubix_p2p
