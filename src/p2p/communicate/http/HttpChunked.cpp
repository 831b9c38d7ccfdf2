/*
 * Turns an HTTP chunked body into plain data, however its bytes are split on arrival. AddBuffer
 * appends input; ReadBuffer decodes as much as the caller's room allows and drops what it
 * consumed. Between calls m_ChunkLeft holds the state: -1 when a size line comes next, a positive
 * count of data still due, or 0 when the chunk's closing line end is due. After the last chunk,
 * TakeLeftBuffer hands out the bytes that followed the body and resets that state.
 */
#include "p2p/communicate/http/HttpChunked.h"

#include "p2p/common/StringUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace communicate::detail {

namespace {
constexpr size_t kMaxSizeLine = 1024;
}

void HttpChunked::AddBuffer(const void* data, int length)
{
    if (length > 0)
        m_Buffer.insert(m_Buffer.end(), static_cast<const char*>(data), static_cast<const char*>(data) + length);
}

int HttpChunked::ReadBuffer(char* output, int& length)
{
    if (IsOver()) {
        length = 0;
        return CR_OVER;
    }
    const int room = length;
    length = 0;
    int result = CR_CONTINUE;
    size_t pos = 0;
    const size_t size = m_Buffer.size();
    while (!IsOver() && pos < size) {
        if (m_ChunkLeft == -1) {
            const auto cr = std::find(m_Buffer.begin() + static_cast<long>(pos), m_Buffer.end(), '\r');
            const size_t crPos = static_cast<size_t>(cr - m_Buffer.begin());
            // The input may end inside the size line or between its CR and LF. Nothing of the line
            // is consumed then, and the next call reads it afresh.
            if (cr == m_Buffer.end() || crPos + 1 >= size) {
                if (size - pos > kMaxSizeLine) // a size line never ends: refuse to hold it
                    result = CR_ERROR;
                break;
            }
            if (m_Buffer[crPos + 1] != '\n') {
                result = CR_ERROR;
                break;
            }
            const std::string sizeText(m_Buffer.begin() + static_cast<long>(pos), cr);
            pos = crPos + 2;
            unsigned int chunk = 0;
            // Parsing stops at the first character that is not hexadecimal, so "1a;x=1" gives 26.
            // A size from 0x80000000 up would turn negative and clash with the -1 state.
            if (std::sscanf(sizeText.c_str(), "%x", &chunk) != 1 || static_cast<int>(chunk) < 0) {
                result = CR_ERROR;
                break;
            }
            m_ChunkLeft = static_cast<int>(chunk);
            if (chunk == 0)
                m_LastChunk = true;
        }
        if (m_ChunkLeft > 0 && pos < size) {
            if (length >= room)
                break;
            // With 10 bytes buffered, 26 due and room for 4, this copies 4 and leaves 22 due.
            const int n = std::min({static_cast<int>(size - pos), m_ChunkLeft, room - length});
            std::memcpy(output + length, m_Buffer.data() + pos, static_cast<size_t>(n));
            pos += static_cast<size_t>(n);
            length += n;
            m_TotalLength += n;
            m_ChunkLeft -= n;
        }
        if (m_ChunkLeft == 0) {
            // m_ChunkLeft stays 0 here, so the next call resumes at the line end instead of
            // looking for a size.
            if (size - pos < 2)
                break;
            if (m_Buffer[pos] != '\r' || m_Buffer[pos + 1] != '\n') {
                result = CR_ERROR;
                break;
            }
            pos += 2;
            m_ChunkLeft = -1;
        }
        if (length >= room)
            break;
    }
    m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<long>(pos));
    if (IsOver())
        result = CR_OVER;
    return result;
}

void HttpChunked::TakeLeftBuffer(std::vector<char>& left)
{
    // This is a swap: whatever left held before becomes the pending input, so it should come in
    // empty.
    left.swap(m_Buffer);
    m_ChunkLeft = -1;
    m_LastChunk = false;
}

std::string HttpChunked::ChunkBufferSize(int size) { return common::Format("%x", static_cast<unsigned>(size)); }

} // namespace communicate::detail
