#pragma once

#include <string>
#include <vector>

namespace communicate::detail {

// Decodes a chunked body as its bytes arrive.
class HttpChunked {
public:
    enum Result { CR_CONTINUE = 0, CR_OVER = 1, CR_ERROR = 2 };

    void AddBuffer(const void* data, int length);
    // length: in, the room of the output; out, the decoded bytes written.
    int ReadBuffer(char* output, int& length);
    void TakeLeftBuffer(std::vector<char>& left);
    int GetTotalLength() const { return m_TotalLength; }
    bool IsOver() const { return m_LastChunk && m_ChunkLeft == -1; }
    size_t PendingInput() const { return m_Buffer.size(); }

    static std::string ChunkBufferSize(int size);

private:
    std::vector<char> m_Buffer;
    int m_ChunkLeft = -1;
    bool m_LastChunk = false;
    int m_TotalLength = 0;
};

} // namespace communicate::detail
