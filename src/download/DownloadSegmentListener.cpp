/*
 * Relays the engine's callbacks for one byte range to the P2PMgr client, and lets P2PMgr turn a
 * completed range into a failure when the file it completes is wrong.
 */
#include "download/DownloadSegmentListener.h"

#include "download/P2PMgr.h"

#include <QString>

DownloadSegmentListener::DownloadSegmentListener(std::string url, int32_t begin, int32_t length)
    : m_url(std::move(url))
    , m_begin(begin)
    , m_length(length)
{
}

void DownloadSegmentListener::OnRecvBuffer(const unsigned char* data, int32_t length, int32_t byteIndex)
{
    if (auto mgr = P2PMgr::current())
        mgr->noteBytes(m_url, data, length, byteIndex);
    P2PMgr::withClient([&](P2PMgrClient& c) {
        c.onReceiveBuffer(QString::fromStdString(m_url), reinterpret_cast<const char*>(data), length, byteIndex);
    });
}

void DownloadSegmentListener::OnComplete()
{
    const QString url = QString::fromStdString(m_url);
    // The end is inclusive: a range from 1000 with length 500 ends at 1499.
    const int begin = GetBegin(), end = GetEnd();
    // The range that makes the file whole is its last: a wrong file never completes.
    const auto mgr = P2PMgr::current();
    const bool wrong = mgr && mgr->completesWrongFile(m_url);
    P2PMgr::withClient([&](P2PMgrClient& c) {
        // The client gets one outcome per completion, so a mismatch is reported in place of the
        // success.
        if (wrong)
            c.onDownloadFailed(url, P2PMgr::kHashMismatch, begin, end);
        else
            c.onDownloadSuccessful(url, begin, end);
    });
}

void DownloadSegmentListener::OnFailed(mubix_p2p::KDownErrorCode code)
{
    P2PMgr::withClient([&](P2PMgrClient& c) {
        // A stopped download is told as -1, while other engine codes keep their number.
        c.onDownloadFailed(QString::fromStdString(m_url), code == mubix_p2p::DE_STOPPED ? -1 : int(code), GetBegin(),
                           GetEnd());
    });
}
