#pragma once

#include "download/HelperThread.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class SongInfo;

// One HTTP download of a song file: the body goes into the temporary file, continuing a partial
// temporary file from its length with a range request, and the finished file is moved to the
// destination. Run by SongRequestQueue on its worker thread; its reports arrive there too.
// Cancelling drops the progress and finish reports first, so a cancelled request reports neither.
class SongFileRequest {
public:
    // The client's error codes.
    enum Error {
        NoError = 0,
        ConnectionFailure = 1,
        TimedOut = 2,
        AuthenticationNeeded = 3,
        Cancelled = 4,
        CannotCreate = 5,
        TooManyRedirections = 9,
        // The service answered with an error status instead of the file.
        BadStatus = 10,
        // The file could not be written (disk full, no room allowed, no folder).
        WriteFailed = 11,
        // The body is not the announced file: a range answered from another byte than asked, or
        // a whole body of another size or digest. What was received is dropped.
        WrongFile = 12,
    };

    struct Outcome {
        Error error = NoError;
        QString errorText;
        // The address the body came from, after redirects.
        QString finalUrl;
        // The body came from an address the request refuses (see refuseFinalUrlWith); it was
        // dropped, not placed.
        bool refused = false;
        // The errno of a write the disk refused (WriteFailed); 0 where none was told.
        int writeErrno = 0;
    };

    using Progress = std::function<void(double fraction)>;
    using Finished = std::function<void(const Outcome& outcome)>;
    // The bytes of each block of the body written to the file, for traffic counters; told for a
    // cancelled request too, since those bytes did arrive.
    using Received = std::function<void(qint64 bytes)>;

    // owner identifies the task the request carries.
    SongFileRequest(const void* owner, QString url, QString tempPath, QString savePath);

    const void* owner() const { return m_owner.load(); }
    // A cancelled request no longer names a task.
    void detach() { m_owner = nullptr; }
    QString url() const { return m_url; }

    // A final address holding the text is not the file (an operator's login page answered in
    // its place): the body is dropped.
    void refuseFinalUrlWith(const QString& mark) { m_refusedMark = mark; }
    void setProgress(Progress progress);
    void setFinished(Finished finished);
    void setReceived(Received received);
    // The file the service announced: its size (0: unknown) and its MD5 digest (empty: unknown).
    // A body that ends short of the size is a cut connection and is resumed; one that ends past
    // it, or whole with another digest, is dropped. Set before the request runs.
    void expectFile(qint64 size, const QByteArray& md5);
    // The file of the song's address: the size the song tracker gave with it, and the digest
    // of the kinds whose hash names their file (a standard or high-quality mp3).
    void expectSongFile(const SongInfo& song);
    // The 16-byte digest of the file that the song's address delivers, by the address's kind
    // (the song's own kind while it has asked for none); empty for a kind without one (m4a).
    static QByteArray songFileMd5(const SongInfo& song);
    // An extra request header; set before the request runs.
    void addHeader(const QByteArray& name, const QByteArray& value);
    // Drops the progress and finish reports and stops the transfer at once, a stalled one too.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Neither cancelled nor past its end.
    bool isLive() const { return !m_cancelled && !m_ended; }

    // The threads a transfer's digest and its sync behind the writes run on, kept by the queue for
    // every transfer it runs.
    struct Helpers {
        HelperThread digest;
        HelperThread sync;
    };

    // Runs the transfer on the calling thread (the queue's worker).
    void run(Helpers& helpers);

    // The category of the download failure that a client error gives.
    static int failCategory(Error error);

private:
    void reportProgress(double fraction);
    void reportReceived(qint64 bytes);
    void reportFinished(const Outcome& outcome);
    Outcome transfer(Helpers& helpers);
    // curl's transfer of the easy handle, on a multi handle whose wait cancel() wakes.
    int perform(void* easy);
    Outcome checkFile(qint64 announced);
    QString wrongSizeText(qint64 announced) const;
    Outcome placeFile();

    std::atomic<const void*> m_owner;
    QString m_url;
    QString m_tempPath;
    QString m_savePath;
    QString m_refusedMark;
    qint64 m_expectedSize = 0;
    QByteArray m_expectedMd5;
    qint64 m_announcedSize = -1; // the whole size the answer named, -1 when it named none
    QByteArray m_bodyMd5; // the digest of the file as the transfer left it; empty when not worked out
    bool m_bodyOnDisk = false; // the whole body reached the disk as the transfer ended
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_ended{false};
    std::mutex m_wakeLock; // guards m_multi
    void* m_multi = nullptr; // the transfer's multi handle while it runs
    std::mutex m_reportLock; // guards the two reports
    Progress m_progress;
    Finished m_finished;
    Received m_received;
    QList<QByteArray> m_headers;
};
