#pragma once

#include <QByteArray>
#include <QString>

// One requested range of a segment download, at most 64 KiB: where it starts, how long it is,
// and the bytes collected so far. In the stored row, startIndex is the resume point.
class DownSegment {
public:
    static constexpr int kSize = 65536;

    qint32 startIndex = 0;
    qint32 segmentLength = 0;
    qint32 receivedBytes = 0;
    qint32 retryCount = 0;
    QString fileName;
    QString fileHash;
    QString filePath;

    // Copies bytes that fall inside the segment to their place; bytes outside are dropped.
    // Answers how many were kept.
    int put(qint64 fileOffset, const char* data, int length);
    const QByteArray& buffer() const { return m_buffer; }

private:
    QByteArray m_buffer;
};
