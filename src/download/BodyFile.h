#pragma once

#include "download/SyncBehind.h"

#include <QByteArray>
#include <QString>

#include <optional>

class BodyDigest;

// The partial file a song's body is appended to. curl hands the body over in pieces of at most
// 16 KiB; they are gathered into blocks, each written with one call, its write-back to the disk
// started at once and passed to the digest without a copy, while what was written is brought onto
// the disk behind the transfer (SyncBehind). The wait for the disk at the end then finds little
// left to write, and a block costs one write and one hand-over instead of dozens.
class BodyFile {
public:
    static constexpr qsizetype kBlock = 256 * 1024;

    // syncThread: where the sync behind the writes runs while the file is open.
    BodyFile(QString path, HelperThread& syncThread);
    // Writes what is held, so that a cut transfer leaves every byte that arrived to resume from.
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    // Opens the file for appending, creating it; false with error().
    bool open();
    // The bytes of the file, those still held included.
    qint64 size() const { return m_written + m_block.size(); }
    // Takes every block once written; restarted when the file is emptied.
    void setDigest(BodyDigest* digest) { m_digest = digest; }
    // False when a block could not be written (error() tells why); the body then stops.
    bool append(const char* data, qsizetype length);
    // Writes what is held; false with error().
    bool flush();
    // Drops every byte, written or held: the body starts again from its first byte.
    bool empty();
    // Writes what is held and waits until every byte of the file is on the disk, then lets the
    // page cache drop the file (SyncBehind says why); false (logged) when a byte may not have
    // reached it.
    bool syncToDisk();
    // The errno of the first failure, 0 without one.
    int error() const { return m_errno; }

private:
    bool writeBlock();
    void startWriteback(qint64 from, qint64 length);
    void noteWritten();
    bool fail(int error);

    const QString m_path;
    HelperThread& m_syncThread;
    int m_fd = -1;
    qint64 m_written = 0; // bytes in the file
    QByteArray m_block;
    BodyDigest* m_digest = nullptr;
    std::optional<SyncBehind> m_behind; // while the file is open
    int m_errno = 0;
};
