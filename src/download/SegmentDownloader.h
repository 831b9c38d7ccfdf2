#pragma once

#include "download/DownSegment.h"
#include "download/DownTask.h"
#include "download/P2PMgrClient.h"

#include <QBitArray>
#include <QList>

#include <memory>
#include <mutex>

class DownloadMgr;

// The segment transport of the download manager: a task stored for segment download fetches its
// song through the peer-to-peer engine with a window of six 64 KiB segments. Finished segments
// are written into the preallocated temporary file at their offsets, the resume point is kept in
// "DownSegment", and the last byte places the file and runs the common completion.
//
// The resume point moves each time the window's first segment completes, and is stored only once
// the bytes before it are on the disk. The placed file is checked against the digest of the
// song's kind, since after a restart the engine never sees the bytes before the resume point.
// Peers' bytes carry no digest of their own, so a file found wrong cannot tell which peer spoilt
// it: its next attempt goes to the origin alone, or every attempt could meet the same peer.
//
// The engine calls back on its own thread while it holds its segment lock, so nothing here waits
// for the main thread or calls the engine from inside a callback: notices are posted without
// waiting, and the completion, retries and range changes run elsewhere.
class SegmentDownloader : public P2PMgrClient {
public:
    static constexpr int kWindow = 6;

    explicit SegmentDownloader(DownloadMgr& mgr);

    // The set-up of a task, on a thread of its own.
    void setUp(const DownTaskPtr& task);
    // Forgets the window (the engine's downloads are stopped by the caller).
    void stopAll();

    // P2PMgrClient
    QString serverList() override;
    void onReceiveBuffer(const QString& url, const char* buffer, int bufLen, int byteIndex) override;
    void onDownloadSuccessful(const QString& url, int begin, int end) override;
    void onDownloadFailed(const QString& url, int errorCode, int begin, int end) override;
    void sendP2pStatistic(int peerSpeed, int avgp2s, int avgp2sp, int avgsrc, int pervalidsrc, int perp2pdown,
                          int perduplicate) override;

    // The position in the window of the segment that holds the offset, or -1.
    int curDownSegmentByStartIndex(qint64 offset) const;
    // The ranges (first, last byte) requested now, for tests.
    QList<QPair<int, int>> windowRanges() const;

private:
    struct Slot {
        DownSegment segment;
        QBitArray have; // bytes of the segment already counted
    };

    DownTaskPtr slotTask(const QString& url) const;
    static DownSegment resumeSegment(DownTask& task, qint64 size);
    void setDownSegment(const QString& url, const DownSegment& start, const DownTaskPtr& task);
    void addDownSegment(const QString& url, const DownTaskPtr& task);
    static bool writeSegment(const DownTask* task, const DownSegment& segment);
    // Stores the resume point once the file's bytes before it are on the disk.
    void recordResumePoint(const DownTask* task, const DownSegment& resume);
    static bool isSongFile(const DownTask* task);
    void finishFile(const QString& url, const DownTaskPtr& task);
    // A file whole and not the song: its bytes and resume row go, and the task's next attempt
    // fetches the song from its origin over HTTP.
    void retryWrongFileFromOrigin(const DownTaskPtr& task);

    DownloadMgr& m_mgr;
    mutable std::mutex m_windowLock; // the window and the current segment
    QList<Slot> m_window;
    DownSegment m_curDownSegment;
    qint64 m_fileSize = 0;
};
