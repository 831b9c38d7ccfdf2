#pragma once

#include "p2p/download/IDownloadSegmentListener.h"

#include <string>

// The engine's listener for one requested byte range: carries its events to the download
// manager through the bridge. P2PMgr, which makes it, owns it until its range is removed from the
// engine or the engine has stopped.
class DownloadSegmentListener : public mubix_p2p::IDownloadSegmentListener {
public:
    DownloadSegmentListener(std::string url, int32_t begin, int32_t length);

    int32_t GetBegin() const { return m_begin; }
    int32_t GetEnd() const { return m_begin + m_length - 1; }
    const std::string& url() const { return m_url; }

    void OnRecvBuffer(const unsigned char* data, int32_t length, int32_t byteIndex) override;
    void OnComplete() override;
    void OnFailed(mubix_p2p::KDownErrorCode code) override;

private:
    std::string m_url;
    int32_t m_begin;
    int32_t m_length;
};
