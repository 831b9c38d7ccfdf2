#pragma once

#include "download/HelperThread.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>

// The MD5 of a file that a download appends to, worked out on a helper thread beside the
// writing: the bytes the file held before are read from it, then every appended block is taken
// in order. The digest is ready soon after the last block, instead of costing a second read of
// the whole file after the transfer, while no byte arrives.
class BodyDigest {
public:
    // heldBytes: the length of the file before the first append; thread: where the hashing runs
    // until finish().
    BodyDigest(QString path, qint64 heldBytes, HelperThread& thread);
    ~BodyDigest();
    BodyDigest(const BodyDigest&) = delete;
    BodyDigest& operator=(const BodyDigest&) = delete;

    // A block written at the end of the file. Waits while many bytes are still to be hashed, so
    // a slow hash holds the transfer back instead of filling the memory.
    void append(const char* data, qint64 length);
    // As above, taking the block without a copy.
    void append(QByteArray block);
    // The file was emptied: the digest starts again from its first byte.
    void restart();
    // The digest of every byte, once all were taken; empty when the held bytes could not be read.
    QByteArray finish();

private:
    struct Piece {
        QByteArray bytes;
        bool restart = false;
    };

    void push(Piece piece);
    void run();

    static constexpr qint64 kMaxWaiting = 8 * 1024 * 1024;

    const QString m_path;
    const qint64 m_held;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Piece> m_waiting;
    qint64 m_waitingBytes = 0;
    bool m_closed = false;
    QByteArray m_result;
    HelperThread& m_thread;
    const HelperThread::Ticket m_hashing;
};
