#pragma once

#include "foundation/CMemoryStream.h"

#include <QDateTime>
#include <QString>

// Typed field writer and reader over a CMemoryStream, one call of CBitConvert per field (see
// there for the wire form, missing values and RangeException on a short read).
//
// Code page of counted byte texts (CFStringEncoding numbering; 256 UTF-16, 1586 GB 18030): the
// readers and WriteByteEncodingString use srcDataEncoding, where 0 (a stream made for writing)
// stands for UTF-8; WriteByteString and WriteWordString always write UTF-8.
class CProtocolStream : public CMemoryStream {
public:
    CProtocolStream() = default;
    // A stream over a copy of received bytes, read from position 0.
    CProtocolStream(const QByteArray& data, quint32 dataEncoding);

    quint32 srcDataEncoding() const { return m_srcDataEncoding; }

    void WriteChar(quint8 value);
    // Appends the byte `count` times.
    void WriteChar(quint8 value, quint16 count);
    void WriteShort(qint16 value);
    void WriteUShort(quint16 value);
    void WriteInt(qint32 value);
    void WriteUInt(quint32 value);
    void WriteLongLong(qint64 value);
    void WriteDataTime(const QDateTime& value);
    void WriteGUID(const QByteArray& value);
    void WriteString(const QString& value);
    void WriteByteString(const QString& value);
    void WriteByteEncodingString(const QString& value);
    void WriteWordString(const QString& value);
    void WriteWordUnicodeString(const QString& value);
    void WriteWordData(const QByteArray& value);
    // The bytes alone; a missing or empty block appends nothing.
    void WriteMem(const QByteArray& value);

    qint8 ReadChar();
    quint8 ReadUChar();
    qint16 ReadShort();
    quint16 ReadUShort();
    qint32 ReadInt();
    quint32 ReadUInt32();
    qint64 ReadLongLong();
    QDateTime ReadDateTime();
    QByteArray ReadGUID();
    QString ReadString();
    QString ReadByteString();
    QString ReadWordString();
    QString ReadWordUnicodeString();
    QByteArray ReadWordData();
    // The next `count` bytes; 0 gives an empty block. A negative count raises RangeException.
    QByteArray ReadMem(qint32 count);
    // Same as ReadMem (the two differed only in who released the result).
    QByteArray ReadMemNew(qint32 count);

private:
    quint32 m_srcDataEncoding = 0;
};
