/*
 * Backs the stream with one QByteArray: appends go to its end, and the copy out is bounds-checked
 * by CBitConvert::claim.
 */
#include "foundation/CMemoryStream.h"

#include "foundation/CBitConvert.h"

#include <cstring>

CMemoryStream::CMemoryStream(const QByteArray& data)
    : m_data(data)
{
}

void CMemoryStream::AppendBytes(const void* bytes, qint32 length)
{
    if (length > 0)
        m_data.append(static_cast<const char*>(bytes), length);
}

void CMemoryStream::AppendData(const QByteArray& data) { m_data.append(data); }

void CMemoryStream::GetBytes(void* buffer, qint32 count) const
{
    // The offset is a local that starts at 0, so this copy neither uses nor moves m_nPos.
    qint32 start = 0;
    const char* bytes = CBitConvert::claim(m_data, start, count);
    if (count > 0)
        std::memcpy(buffer, bytes, size_t(count));
}
