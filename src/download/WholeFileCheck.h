#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <map>
#include <mutex>

// The MD5 of a file whose bytes arrive in pieces, in any order and possibly twice: pieces are
// taken in file order, those ahead of the next byte wait. Says whether the whole file matched
// its hash once its last byte is in.
class WholeFileCheck {
public:
    WholeFileCheck(QByteArray expectedDigest, qint64 size);

    void add(const char* data, int length, qint64 offset);
    // Whole: every byte was taken. Only then does matches() say anything.
    bool isWhole() const;
    bool matches() const;

private:
    void take(const char* data, qint64 length);

    mutable std::mutex m_lock;
    QByteArray m_expected;
    qint64 m_size;
    qint64 m_next = 0;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
    std::map<qint64, QByteArray> m_waiting;
    QByteArray m_result;
};
