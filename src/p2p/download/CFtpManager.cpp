/*
 * Forwards each call of the public download interface to the engine object it owns and returns the
 * engine's answer unchanged. It keeps no state or lock of its own, so threading and the order of
 * calls are the engine's concern: a network is set and the engine started before files are added,
 * and a file is added before its segments.
 */
#include "p2p/download/CFtpManager.h"

#include "p2p/download/CFtpManagerImpl.h"

namespace mubix_p2p {

CFtpManager::CFtpManager()
    : m_Impl(std::make_unique<detail::CFtpManagerImpl>())
{
}

// Defined here because unique_ptr needs the complete engine type to delete it, and the header only
// declares that type.
CFtpManager::~CFtpManager() = default;

void CFtpManager::SetNetwork(communicate::Network* network) { m_Impl->SetNetwork(network); }
bool CFtpManager::Start() { return m_Impl->Start(); }
bool CFtpManager::Stop() { return m_Impl->Stop(); }
bool CFtpManager::AddDownloadFile(const P2PFileParams& params) { return m_Impl->AddDownloadFile(params); }
bool CFtpManager::DeleteDownloadFile(const std::string& url) { return m_Impl->DeleteDownloadFile(url); }
int64_t CFtpManager::GetDownloadFileSize(const std::string& url) { return m_Impl->GetDownloadFileSize(url); }
bool CFtpManager::AddDownloadSegment(const std::string& url, int64_t begin, int32_t length,
                                     IDownloadSegmentListener* l)
{
    return m_Impl->AddDownloadSegment(url, begin, length, l);
}
IDownloadSegmentListener* CFtpManager::RemoveDownloadSegment(const std::string& url, int64_t begin, int32_t length)
{
    return m_Impl->RemoveDownloadSegment(url, begin, length);
}
void CFtpManager::StopDownloadFile(const std::string& url) { m_Impl->StopDownloadFile(url); }
bool CFtpManager::GetDownloadStatistics(const std::string& url, TDownloadStatistics* out)
{
    return m_Impl->GetDownloadStatistics(url, out);
}
void CFtpManager::StopAllDownloadFile() { m_Impl->StopAllDownloadFile(); }

} // namespace mubix_p2p
