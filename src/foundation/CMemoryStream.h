#pragma once

#include "foundation/RangeException.h"

#include <QByteArray>

// A growable byte buffer with a read position: filled at its end by writers, or made over
// received bytes and read from position 0.
class CMemoryStream {
public:
    CMemoryStream() = default;
    // A stream over a copy of the given bytes.
    explicit CMemoryStream(const QByteArray& data);
    virtual ~CMemoryStream() = default;

    // The buffer itself, not a copy.
    QByteArray& GetData() { return m_data; }
    const QByteArray& GetData() const { return m_data; }
    qint32 GetLength() const { return qint32(m_data.size()); }

    // The offset of the next byte to read. A position past the end, or one that does not fit a
    // signed 32-bit offset, makes the next read raise RangeException.
    quint32 GetPos() const { return quint32(m_nPos); }
    void SetPos(quint32 pos) { m_nPos = qint32(pos); }

    // Appends at the end; a length of 0 or less appends nothing.
    void AppendBytes(const void* bytes, qint32 length);
    void AppendData(const QByteArray& data);

    // Copies the first count bytes of the buffer, from its start, into the caller's buffer.
    // Raises RangeException when the buffer holds fewer bytes (or count is negative).
    void GetBytes(void* buffer, qint32 count) const;

protected:
    QByteArray m_data;
    qint32 m_nPos = 0;
};
