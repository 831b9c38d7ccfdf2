#include "download/SegmentDownloader.h"

#include "download/DownTaskStore.h"
#include "download/DownloadLog.h"
#include "download/DownloadMgr.h"
#include "download/DownloadNotice.h"
#include "download/DownloadReports.h"
#include "download/P2PMgr.h"
#include "download/SongFileRequest.h"
#include "foundation/NSDataMD5.h"
#include "platform/DiskSync.h"
#include "platform/KeptFile.h"
#include "platform/MainThread.h"
#include "platform/Singleton.h"
#include "settings/CdnProtocol.h"
#include "statistic/StatisticMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

SegmentDownloader::SegmentDownloader(DownloadMgr& mgr)
    : m_mgr(mgr)
{
}

void SegmentDownloader::stopAll()
{
    std::lock_guard<std::mutex> l(m_windowLock);
    m_window.clear();
}

QString SegmentDownloader::serverList()
{
    auto cdn = CdnProtocol::cndprotocol();
    if (!cdn->CDNConfigPath())
        return QString();
    const QString list = cdn->getValueForKey(QStringLiteral("p2pserver"));
    return list.isEmpty() ? QString() : list;
}

DownTaskPtr SegmentDownloader::slotTask(const QString& url) const
{
    std::lock_guard<std::mutex> q(m_mgr.m_queueLock);
    return m_mgr.p2pDowningTaskForURL(url);
}

int SegmentDownloader::curDownSegmentByStartIndex(qint64 offset) const
{
    for (int i = 0; i < m_window.size(); ++i) {
        const DownSegment& s = m_window.at(i).segment;
        if (s.startIndex <= offset && offset < qint64(s.startIndex) + DownSegment::kSize)
            return i;
    }
    return -1;
}

QList<QPair<int, int>> SegmentDownloader::windowRanges() const
{
    std::lock_guard<std::mutex> l(m_windowLock);
    QList<QPair<int, int>> ranges;
    for (const Slot& s : m_window)
        if (s.segment.startIndex < m_fileSize)
            ranges.append({s.segment.startIndex, s.segment.startIndex + s.segment.segmentLength - 1});
    return ranges;
}

void SegmentDownloader::setUp(const DownTaskPtr& task)
{
    if (!m_mgr.renewURL(task))
        return;
    m_mgr.preparePaths(task);
    // The address lookup may have taken long enough for the user to pause the task.
    if (!m_mgr.leaveWaiting(task, DownTask::Running)) {
        qCInfo(lcDownload) << "segment set-up dropped, its task is no longer waiting:" << task->description();
        return;
    }
    const SongInfoPtr song = task->songInfo();
    const QString url = song->songURL();
    const qint64 size = song->fileSize();
    DownTaskPtr displaced;
    bool running = false;
    {
        std::lock_guard<std::mutex> q(m_mgr.m_queueLock);
        const DownTaskPtr slot = m_mgr.m_newDownqueue.value(0);
        running = slot && slot->songInfo()->songURL() == url;
        if (slot && !running)
            displaced = slot;
    }
    if (displaced) {
        displaced->downStatus = DownTask::Waiting;
        if (const auto p2p = P2PMgr::current())
            p2p->stopDownload(displaced->songInfo()->songURL());
    }
    // A task that failed for good starts again: its rows lose the failed mark once it is set up.
    const bool failedBefore = task->downProgress == -1.0;
    if (!running) {
        const DownSegment start = resumeSegment(*task, size);
        P2PMgr::p2pMgr()->addDownloadFile(url, qint32(size), song->strFileHash());
        {
            std::lock_guard<std::mutex> l(m_windowLock);
            m_curDownSegment = start;
        }
        // The slot holds the task before the engine can report on its ranges.
        bool paused;
        {
            std::lock_guard<std::mutex> q(m_mgr.m_queueLock);
            paused = task->downStatus != DownTask::Running;
            if (!paused)
                m_mgr.setSegmentSlot(task);
        }
        // A pause since the task was marked running found no slot to stop.
        if (paused) {
            qCInfo(lcDownload) << "segment download stopped, the task was paused:" << task->description();
            P2PMgr::p2pMgr()->stopDownload(url);
            return;
        }
        setDownSegment(url, start, task);
    }
    if (task->downProgress == -1.0)
        task->downProgress = 0;
    if (failedBefore) {
        DownTaskStore::updateTaskProgressToDB(task.get());
        DownTaskStore::updateTaskProgressToCopyDB(task.get());
    }
    DownloadReports::speedSample(task.get(), size - task->downDataLen);
    m_mgr.notifyDownInfo(DownloadNotice::Started, QVariant::fromValue(task));
    m_mgr.m_previousProgress = 0;
    DownloadReports::cacheBegin(task.get());
}

// The segment the window starts from: the stored resume point of the temporary file (made at
// full size when missing), or a new row at its first byte. The window fetches and counts every
// byte from that point on, so the task's count starts there, whatever an earlier attempt had
// counted past it: a count ahead of the point would call the file whole before its last bytes.
DownSegment SegmentDownloader::resumeSegment(DownTask& task, qint64 size)
{
    const SongInfoPtr song = task.songInfo();
    const QString temp = task.tempPath();
    QDir().mkpath(QFileInfo(temp).absolutePath());
    if (!QFile::exists(temp)) {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            qCWarning(lcDownload) << "temporary file not made:" << temp << f.errorString();
    }
    DownSegment start;
    if (!DownTaskStore::segmentFromDB(temp, &start)) {
        start.fileName = song->fileName();
        start.fileHash = song->strFileHash();
        start.filePath = temp;
        start.segmentLength = DownSegment::kSize;
        if (!DownTaskStore::addSegmentToDB(start))
            qCWarning(lcDownload) << "resume row not added for" << temp;
    } else if (start.startIndex >= size) {
        start.startIndex = 0;
    }
    task.downDataLen = start.startIndex;
    if (size != 0)
        task.downProgress = double(start.startIndex) / double(size);
    return start;
}

// Requests up to six segments from the starting segment on.
void SegmentDownloader::setDownSegment(const QString& url, const DownSegment& startSegment, const DownTaskPtr& task)
{
    const SongInfoPtr song = task->songInfo();
    const qint64 size = song->fileSize();
    QList<QPair<int, int>> requests;
    {
        std::lock_guard<std::mutex> l(m_windowLock);
        m_window.clear();
        m_fileSize = size;
        qint64 start = startSegment.startIndex;
        for (int i = 0; i < kWindow; ++i) {
            const qint64 end = std::min<qint64>(start + DownSegment::kSize, size);
            if (end <= start)
                break;
            Slot slot;
            slot.segment.fileHash = song->strFileHash();
            slot.segment.fileName = song->fileName();
            slot.segment.filePath = task->tempPath();
            slot.segment.startIndex = qint32(start);
            slot.segment.segmentLength = qint32(end - start);
            slot.have.resize(slot.segment.segmentLength);
            m_window.append(slot);
            requests.append({int(start), int(end - 1)});
            start = end;
            if (start >= size)
                break;
        }
    }
    for (const auto& r : requests)
        P2PMgr::p2pMgr()->downloadSegment(url, r.first, r.second);
}

// The next segment after the window; an empty window goes on from the stored resume point.
void SegmentDownloader::addDownSegment(const QString& url, const DownTaskPtr& task)
{
    const SongInfoPtr song = task->songInfo();
    Slot slot;
    {
        std::lock_guard<std::mutex> l(m_windowLock);
        const qint64 start = m_window.isEmpty() ? qint64(m_curDownSegment.startIndex)
                                                : qint64(m_window.last().segment.startIndex) + DownSegment::kSize;
        const qint64 end = std::min<qint64>(start + DownSegment::kSize, m_fileSize);
        slot.segment.fileHash = song->strFileHash();
        slot.segment.fileName = song->fileName();
        slot.segment.filePath = task->tempPath();
        slot.segment.startIndex = qint32(start);
        slot.segment.segmentLength = qint32(std::max<qint64>(0, end - start));
        slot.have.resize(slot.segment.segmentLength);
        m_window.append(slot);
    }
    const auto p2p = P2PMgr::current();
    if (p2p && slot.segment.startIndex < m_fileSize && slot.segment.segmentLength > 0)
        p2p->downloadSegment(url, slot.segment.startIndex,
                                          slot.segment.startIndex + slot.segment.segmentLength - 1);
}

bool SegmentDownloader::writeSegment(const DownTask* task, const DownSegment& segment)
{
    const int length = std::min(segment.receivedBytes, segment.segmentLength);
    if (length <= 0)
        return true;
    QFile f(task->tempPath());
    if (!f.open(QIODevice::ReadWrite) || !f.seek(segment.startIndex)
        || f.write(segment.buffer().constData(), length) != length) {
        qCWarning(lcDownload) << "segment at" << segment.startIndex << "not written:" << f.errorString();
        return false;
    }
    return true;
}

void SegmentDownloader::onReceiveBuffer(const QString& url, const char* buffer, int bufLen, int byteIndex)
{
    const DownTaskPtr task = slotTask(url);
    if (!task || !buffer || bufLen <= 0)
        return;
    const qint64 size = task->songInfo()->fileSize();
    bool whole = false;
    {
        std::lock_guard<std::mutex> l(m_windowLock);
        const int i = curDownSegmentByStartIndex(byteIndex);
        if (i < 0)
            return;
        Slot& slot = m_window[i];
        DownSegment& seg = slot.segment;
        const int at = byteIndex - seg.startIndex;
        const int kept = seg.put(byteIndex, buffer, bufLen);
        // Only bytes not seen before count, so a block delivered twice cannot finish the file early.
        int fresh = 0;
        for (int k = at; k < at + kept && k < slot.have.size(); ++k)
            if (!slot.have.testBit(k)) {
                slot.have.setBit(k);
                ++fresh;
            }
        seg.receivedBytes += fresh;
        m_curDownSegment = seg;
        task->downDataLen += fresh;
        if (size != 0)
            task->downProgress = double(task->downDataLen) / double(size);
        whole = task->downDataLen >= size;
    }
    if (whole)
        onDownloadSuccessful(url, 0, int(size - 1));
}

void SegmentDownloader::onDownloadSuccessful(const QString& url, int begin, int)
{
    DownTaskPtr task = slotTask(url);
    if (!task)
        return;
    DownloadNotice::post(DownloadNotice::Progress, QVariant::fromValue(task), false);
    const qint64 size = task->songInfo()->fileSize();
    if (task->downDataLen >= size) {
        {
            std::lock_guard<std::mutex> q(m_mgr.m_queueLock);
            if (m_mgr.p2pDowningTaskForURL(url) != task)
                return; // the completion runs once
            m_mgr.takeSegmentSlot();
        }
        finishFile(url, task);
        return;
    }
    DownSegment done;
    DownSegment resume;
    bool advance = false;
    {
        std::lock_guard<std::mutex> l(m_windowLock);
        const int i = curDownSegmentByStartIndex(begin);
        if (i < 0)
            return;
        DownSegment& seg = m_window[i].segment;
        if (seg.receivedBytes < DownSegment::kSize)
            return;
        writeSegment(task.get(), seg);
        done = seg;
        if (i == 0) {
            // The resume point moves past the segment, once its bytes are in the file.
            seg.startIndex += seg.receivedBytes;
            seg.retryCount = 0;
            seg.receivedBytes = 0;
            m_curDownSegment = seg;
            resume = seg;
            advance = true;
        }
        m_window.removeAt(i);
    }
    if (advance)
        recordResumePoint(task.get(), resume);
    auto mgr = m_mgr.shared_from_this();
    m_mgr.runDetached([this, mgr, url, task, done] {
        addDownSegment(url, task);
        if (const auto p2p = P2PMgr::current())
            p2p->removeDownloadSegment(url, done.startIndex, done.startIndex + done.segmentLength - 1);
    });
}

void SegmentDownloader::recordResumePoint(const DownTask* task, const DownSegment& resume)
{
    // Without the wait a power cut could keep the row but lose the bytes before it, and the
    // file would be finished with a hole.
    if (!platform::DiskSync::file(task->tempPath()))
        return; // the stored point stays where the disk is known to hold the bytes
    if (!DownTaskStore::updateSegmentToDB(resume))
        qCWarning(lcDownload) << "resume point" << resume.startIndex << "not stored for" << task->tempPath();
}

// The file's MD5 against the digest of the file the song's address delivers in its kind; a kind
// or a song without one has nothing to check.
bool SegmentDownloader::isSongFile(const DownTask* task)
{
    const QByteArray expected = SongFileRequest::songFileMd5(*task->songInfo());
    if (expected.size() != 16)
        return true;
    QString why;
    const QByteArray digest = NSDataMD5::ofFile(task->tempPath(), &why);
    if (digest.isEmpty())
        qCWarning(lcDownload) << "segment file not read for its digest:" << task->tempPath() << why;
    return digest == expected;
}

// The last byte arrived: the unwritten segments go into the temporary file, which is copied
// whole to the save path once its digest is the song's; the resume row goes and the completion
// runs on the main thread. A file of another digest (bytes before a stored resume point that
// never reached the disk) goes with its row, and the next attempt starts it again.
void SegmentDownloader::finishFile(const QString& url, const DownTaskPtr& task)
{
    QList<Slot> window;
    QString resumeKey;
    {
        std::lock_guard<std::mutex> l(m_windowLock);
        window.swap(m_window);
        resumeKey = task->tempPath();
        m_curDownSegment = DownSegment();
    }
    for (const Slot& s : window)
        writeSegment(task.get(), s.segment);
    auto mgr = m_mgr.shared_from_this();
    if (!isSongFile(task.get())) {
        qCWarning(lcDownload) << "the segment file" << task->tempPath() << "is not the song";
        retryWrongFileFromOrigin(task);
        return;
    }
    QDir().mkpath(QFileInfo(task->savePath()).absolutePath());
    QString why;
    const bool placed = platform::KeptFile::copy(task->tempPath(), task->savePath(), &why);
    DownTaskStore::deleteSegmentFromDB(resumeKey);
    m_mgr.runDetached([url] {
        if (const auto p2p = P2PMgr::current())
            p2p->sendDownloadStatistics(url);
    });
    if (!placed) {
        platform::performOnMain([mgr, task, why] {
            task->writeRefusal = DownloadMgr::homeWriteRefusal();
            mgr->failAttempt(task, int(SongFileRequest::WriteFailed), why, false);
        });
        return;
    }
    // The song's entry in its folder reaches the disk before the task is recorded as finished.
    platform::DiskSync::folderOf(task->savePath());
    // The song is in place: its temporary copy is of no more use.
    if (!QFile::remove(task->tempPath()))
        qCWarning(lcDownload) << "temporary file not removed:" << task->tempPath();
    platform::performOnMain([mgr, task] { mgr->completeTask(task, 1); });
}

void SegmentDownloader::retryWrongFileFromOrigin(const DownTaskPtr& task)
{
    DownTaskStore::deleteSegmentFromDB(task->tempPath());
    if (QFile::exists(task->tempPath()) && !QFile::remove(task->tempPath()))
        qCWarning(lcDownload) << "wrong file not removed:" << task->tempPath();
    task->downDataLen = 0;
    task->downProgress = 0;
    task->downMode = 0;
    qCInfo(lcDownload) << "the next attempt fetches the song from its origin:" << task->description();
    auto mgr = m_mgr.shared_from_this();
    platform::performOnMain([mgr, task] {
        mgr->failAttempt(task, P2PMgr::kHashMismatch, QStringLiteral("the file's digest is not the song's"), true);
    });
}

void SegmentDownloader::onDownloadFailed(const QString& url, int errorCode, int, int)
{
    if (errorCode == -1)
        return; // a stopped download
    m_mgr.m_downloadFailCode = errorCode;
    const DownTaskPtr task = slotTask(url);
    if (!task)
        return;
    if (errorCode == P2PMgr::kHashMismatch) {
        // The range that made the file whole was its last: the window is spent, and the engine's
        // work on the file ends with the slot.
        {
            std::lock_guard<std::mutex> q(m_mgr.m_queueLock);
            if (m_mgr.p2pDowningTaskForURL(url) != task)
                return;
            m_mgr.takeSegmentSlot();
        }
        {
            std::lock_guard<std::mutex> l(m_windowLock);
            m_window.clear();
            m_curDownSegment = DownSegment();
        }
        m_mgr.runDetached([url] {
            if (const auto p2p = P2PMgr::current())
                p2p->stopDownload(url);
        });
        qCWarning(lcDownload) << "the bytes fetched for" << task->tempPath() << "are not the song";
        retryWrongFileFromOrigin(task);
        return;
    }
    auto mgr = m_mgr.shared_from_this();
    platform::performOnMain([mgr, task, url, errorCode] {
        task->writeRefusal = 0;
        if (mgr->failAttempt(task, errorCode, QStringLiteral("segment download failed, code %1").arg(errorCode), true)) {
            std::lock_guard<std::mutex> q(mgr->m_queueLock);
            if (mgr->p2pDowningTaskForURL(url) == task)
                mgr->takeSegmentSlot();
        }
    });
}

void SegmentDownloader::sendP2pStatistic(int peerSpeed, int avgp2s, int avgp2sp, int avgsrc, int pervalidsrc,
                                         int perp2pdown, int perduplicate)
{
    if (const auto s = platform::Singleton<StatisticMgr>::current())
        s->sendP2pStatistic(peerSpeed, avgp2s, avgp2sp, avgsrc, pervalidsrc, perp2pdown, perduplicate);
}
