/*
 * Turns typed fields into bytes and back, with each method handing the shared buffer to
 * CBitConvert or straight to QByteArray. Writers add to m_data and take no account of m_nPos;
 * readers pass both m_data and m_nPos, and no line here moves the position itself. The stream
 * records no field types or boundaries of its own, so a reader must call the matching methods in
 * the order in which the fields were written.
 */
#include "foundation/CProtocolStream.h"

#include "foundation/CBitConvert.h"

// The encoding is set here alone, as the class has no setter for it; a default-constructed stream
// keeps 0. The base leaves m_nPos at 0, so reading begins at the first received byte.
CProtocolStream::CProtocolStream(const QByteArray& data, quint32 dataEncoding)
    : CMemoryStream(data)
    , m_srcDataEncoding(dataEncoding)
{
}

void CProtocolStream::WriteChar(quint8 value) { CBitConvert::ToByteArray(value, m_data); }
// QByteArray::append takes the count first and the byte second. WriteChar(0, 4) appends four zero
// bytes, and a count of 0 appends nothing.
void CProtocolStream::WriteChar(quint8 value, quint16 count) { m_data.append(count, char(value)); }
void CProtocolStream::WriteShort(qint16 value) { CBitConvert::ToShortArray(value, m_data); }
void CProtocolStream::WriteUShort(quint16 value) { CBitConvert::ToUShortArray(value, m_data); }
void CProtocolStream::WriteInt(qint32 value) { CBitConvert::ToIntArray(value, m_data); }
void CProtocolStream::WriteUInt(quint32 value) { CBitConvert::ToUIntArray(value, m_data); }
void CProtocolStream::WriteLongLong(qint64 value) { CBitConvert::ToLongLongArray(value, m_data); }
void CProtocolStream::WriteDataTime(const QDateTime& value) { CBitConvert::ToDateTimeArray(value, m_data); }
void CProtocolStream::WriteGUID(const QByteArray& value) { CBitConvert::ToGUIDArray(value, m_data); }
void CProtocolStream::WriteString(const QString& value) { CBitConvert::ToStringArray(value, m_data); }
void CProtocolStream::WriteByteString(const QString& value) { CBitConvert::ToByteStringArray(value, m_data); }

void CProtocolStream::WriteByteEncodingString(const QString& value)
{
    // Passing the stream's own encoding is the sole difference from WriteByteString, whose call
    // leaves that argument out.
    CBitConvert::ToByteStringArray(value, m_data, m_srcDataEncoding);
}

void CProtocolStream::WriteWordString(const QString& value) { CBitConvert::ToWordStringArray(value, m_data); }
void CProtocolStream::WriteWordUnicodeString(const QString& value)
{
    CBitConvert::ToWordUnicodeStringArray(value, m_data);
}
void CProtocolStream::WriteWordData(const QByteArray& value) { CBitConvert::ToWordDataArray(value, m_data); }
void CProtocolStream::WriteMem(const QByteArray& value) { CBitConvert::ToDataArray(value, m_data); }

qint8 CProtocolStream::ReadChar() { return CBitConvert::FromCharArray(m_data, m_nPos); }
// Reads through the unsigned template, so a byte 0xFF comes back as 255, a value ReadChar's signed
// result cannot hold.
quint8 CProtocolStream::ReadUChar() { return CBitConvert::fromLittleEndian<quint8>(m_data, m_nPos); }
qint16 CProtocolStream::ReadShort() { return CBitConvert::FromShortArray(m_data, m_nPos); }
quint16 CProtocolStream::ReadUShort() { return CBitConvert::FromUShortArray(m_data, m_nPos); }
qint32 CProtocolStream::ReadInt() { return CBitConvert::FromIntArray(m_data, m_nPos); }
quint32 CProtocolStream::ReadUInt32() { return CBitConvert::fromLittleEndian<quint32>(m_data, m_nPos); }
qint64 CProtocolStream::ReadLongLong() { return CBitConvert::FromLongLongArray(m_data, m_nPos); }
QDateTime CProtocolStream::ReadDateTime() { return CBitConvert::FromDateTimeArray(m_data, m_nPos); }
QByteArray CProtocolStream::ReadGUID() { return CBitConvert::FromGUIDArray(m_data, m_nPos); }
QString CProtocolStream::ReadString() { return CBitConvert::FromStringArray(m_data, m_nPos); }

QString CProtocolStream::ReadByteString()
{
    // The text is decoded by the stream's encoding whichever writer produced it. Non-ASCII text
    // from WriteByteString therefore needs a reading stream whose encoding is 0 or UTF-8.
    return CBitConvert::FromByteStringArray(m_data, m_srcDataEncoding, m_nPos);
}

QString CProtocolStream::ReadWordString()
{
    return CBitConvert::FromWordStringArray(m_data, m_srcDataEncoding, m_nPos);
}

QString CProtocolStream::ReadWordUnicodeString() { return CBitConvert::FromWordUnicodeStringArray(m_data, m_nPos); }
QByteArray CProtocolStream::ReadWordData() { return CBitConvert::FromWordDataArray(m_data, m_nPos); }
// The count comes from the caller, not from the stream; use ReadWordData for a block that was
// written by WriteWordData.
QByteArray CProtocolStream::ReadMem(qint32 count) { return CBitConvert::take(m_data, m_nPos, count); }
QByteArray CProtocolStream::ReadMemNew(qint32 count) { return ReadMem(count); }
