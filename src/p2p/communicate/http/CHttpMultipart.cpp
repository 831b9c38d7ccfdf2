/*
 * Turns form fields and an optional file into a request body that is pulled in pieces. The setters
 * store the input, BuildHeaders then fixes the boundary, file name and total length, and Read
 * drains a queue that Produce refills when it is empty. m_PartIndex and m_FileCursor record how
 * far production has come. Separately, NoteSentBytesCount follows what has really been sent and
 * turns it into file progress for the callback. BuildHeaders must come before the first Read of a
 * multipart body, because the parts contain the boundary it makes.
 */
#include "p2p/communicate/http/CHttpMultipart.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>

namespace communicate::detail {

namespace {
constexpr size_t kFieldStep = 16384;
constexpr size_t kFileStep = 32768;
} // namespace

// Rewinds production and closes the file. Only SetUploadFile opens one, so the queries have to be
// set before the file.
void CHttpMultipart::ResetRead()
{
    m_PartIndex = 0;
    m_FileCursor = -1;
    m_PartBytes.clear();
    m_File.reset();
}

void CHttpMultipart::SetHttpQueries(const HeaderList& queries)
{
    ResetRead();
    m_Queries = queries;
}

void CHttpMultipart::SetUploadFile(const THttpUploadFile& file)
{
    assert(file.position >= 0 && file.length >= -1);
    ResetRead();
    m_FilePath = file.uploadPath;
    m_FilePosition = file.position;
    m_FileLength = file.length;
    m_File = std::make_unique<common::FileStream>(file.uploadPath, true, false);
    if (!m_File->IsOpened()) {
        TraceAlways("upload file cannot be opened: %s", file.uploadPath.c_str());
        // The path stays set, so the body is still multipart and carries a file part with empty
        // content.
        m_File.reset();
        m_FilePosition = m_FileLength = 0;
    } else {
        const long size = m_File->GetSize();
        assert(m_FilePosition <= size);
        // -1 asks for everything from the position to the end: position 200 in a file of 1000
        // bytes gives 800.
        if (m_FileLength == -1)
            m_FileLength = static_cast<int>(size - m_FilePosition);
        assert(m_FilePosition + m_FileLength <= size);
        m_File->SetPosition(m_FilePosition);
        if (m_FileLength == 0)
            m_File.reset();
    }
    m_FileContentType = file.contentType.empty() ? "application/octet-stream" : file.contentType;
    m_Callback = file.callback;
    m_CallbackContext = file.context;
}

// Fields, the file if there is one, and a closing step. Two fields and a file give 4: indexes 0
// and 1 are fields, 2 the file, 3 the closing boundary, and 4 means done.
int CHttpMultipart::PartsTotal() const { return static_cast<int>(m_Queries.size()) + (m_FilePath.empty() ? 0 : 1) + 1; }

// BuildHeaders measures the same text that Produce queues, which keeps Content-Length equal to the
// fields really sent.
std::string CHttpMultipart::FieldPart(size_t i) const
{
    const auto& [name, value] = m_Queries[i];
    if (m_FilePath.empty())
        return (i ? "&" : "") + name + "=" + value;
    return "--" + m_Boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

HeaderList CHttpMultipart::BuildHeaders()
{
    if (m_FilePath.empty()) {
        long length = 0;
        for (size_t i = 0; i < m_Queries.size(); ++i)
            length += static_cast<long>(FieldPart(i).size());
        return {{"Content-Type", "application/x-www-form-urlencoded"},
                {"Content-Length", common::Format("%ld", length)}};
    }
    uint32_t sum = 0;
    for (char c : m_FilePath)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    // The path's byte sum, rotated right by 8 bits, is added to the time, so the boundary varies
    // with both.
    const uint32_t seed = static_cast<uint32_t>(std::time(nullptr)) + ((sum >> 8) | (sum << 24));
    m_Boundary = common::Format("----k7%x", seed);
    const size_t cut = m_FilePath.find_last_of(":\\");
    m_FileName = cut == std::string::npos ? m_FilePath : m_FilePath.substr(cut + 1);
    const int b = static_cast<int>(m_Boundary.size());
    int total = 0;
    for (size_t i = 0; i < m_Queries.size(); ++i)
        total += static_cast<int>(FieldPart(i).size());
    // 82 is the fixed text of the file part: 80 characters around boundary, file name and type,
    // plus the line end after the content. It must change together with the strings in Produce.
    total += b + static_cast<int>(m_FileName.size() + m_FileContentType.size()) + m_FileLength + 82;
    // The closing line is the boundary with two dashes on each side and a line end, hence 6.
    total += b + 6;
    // What remains is the fields and the file part's header: all that is sent ahead of the first
    // file byte.
    m_LeftBytesCountBeforeFileContent = total - m_FileLength - (b + 6) - 2;
    m_FileBytesSent = 0;
    return {{"Content-Type", "multipart/form-data; boundary=" + m_Boundary},
            {"Content-Length", common::Format("%d", total)}};
}

bool CHttpMultipart::NeedRead() const
{
    if (!m_PartBytes.empty())
        return true;
    const bool hasContent = !m_Queries.empty() || !m_FilePath.empty();
    return hasContent && !m_Broken && m_PartIndex != PartsTotal();
}

bool CHttpMultipart::Produce()
{
    auto append = [this](const std::string& s) { m_PartBytes.insert(m_PartBytes.end(), s.begin(), s.end()); };
    const int fields = static_cast<int>(m_Queries.size());
    // The size is tested before each append, so a field is never split and one long field may pass
    // the step.
    while (m_PartBytes.size() < kFieldStep && m_PartIndex < fields)
        append(FieldPart(static_cast<size_t>(m_PartIndex++)));
    if (m_FilePath.empty()) {
        if (m_PartIndex == fields)
            m_PartIndex = PartsTotal();
        return !m_PartBytes.empty();
    }
    if (m_PartIndex < fields)
        return !m_PartBytes.empty();
    if (m_PartIndex == fields) {
        // -1 means the part's header is not queued yet. It goes out before the file is first read.
        if (m_FileCursor == -1) {
            append("--" + m_Boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + m_FileName
                   + "\"\r\nContent-Type: " + m_FileContentType + "\r\n\r\n");
            m_FileCursor = m_FilePosition;
            return true;
        }
        const int end = m_FilePosition + m_FileLength;
        if (m_FileCursor < end && m_PartBytes.size() < kFileStep) {
            // A file of 70000 bytes comes in reads of 32768, 32768 and 4464; the last call also
            // queues the line end and the closing boundary.
            const int want = std::min(end - m_FileCursor, static_cast<int>(kFileStep - m_PartBytes.size()));
            const size_t at = m_PartBytes.size();
            m_PartBytes.resize(at + static_cast<size_t>(want));
            const long got = m_File ? m_File->Read(m_PartBytes.data() + at, want) : 0;
            m_PartBytes.resize(at + static_cast<size_t>(got));
            m_FileCursor += static_cast<int>(got);
            if (got < want) { // the file shrank: the announced body cannot be completed
                TraceAlways("upload file ended early: %s", m_FilePath.c_str());
                // Bytes already read are still handed out; after them NeedRead turns false.
                m_Broken = true;
                return !m_PartBytes.empty();
            }
        }
        if (m_FileCursor >= end) {
            m_File.reset();
            append("\r\n");
            ++m_PartIndex;
        }
    }
    if (m_PartIndex == fields + 1) {
        append("--" + m_Boundary + "--\r\n");
        ++m_PartIndex;
    }
    return !m_PartBytes.empty();
}

// length is the room on entry and the bytes given on return. What does not fit stays queued, so
// 32768 bytes reach a caller with room for 16384 in two calls.
bool CHttpMultipart::Read(char* output, int& length)
{
    if (m_PartBytes.empty() && (!NeedRead() || !Produce())) {
        length = 0;
        return false;
    }
    const int n = std::min(length, static_cast<int>(m_PartBytes.size()));
    std::memcpy(output, m_PartBytes.data(), static_cast<size_t>(n));
    m_PartBytes.erase(m_PartBytes.begin(), m_PartBytes.begin() + n);
    length = n;
    return n > 0;
}

// With 300 bytes left before the content, a count of 500 uses up those 300 and adds 200 to the
// file's progress. Bytes past the file's end are cut off by the min, so boundary text is not
// reported as progress.
void CHttpMultipart::NoteSentBytesCount(int count)
{
    if (m_LeftBytesCountBeforeFileContent > 0) {
        const int used = std::min(count, m_LeftBytesCountBeforeFileContent);
        m_LeftBytesCountBeforeFileContent -= used;
        count -= used;
        if (m_LeftBytesCountBeforeFileContent == 0)
            m_LeftBytesCountBeforeFileContent = -1;
    }
    if (m_FileBytesSent >= 0 && count > 0) {
        const int added = std::min(count, m_FileLength - m_FileBytesSent);
        m_FileBytesSent += added;
        if (added > 0 && m_Callback && !m_Callback(m_CallbackContext, m_FilePath, m_FilePosition + m_FileBytesSent)) {
            m_Callback = nullptr;
            m_CallbackContext = nullptr;
        }
        // -1 ends the counting, so the callback hears nothing after the last file byte.
        if (m_FileBytesSent >= m_FileLength)
            m_FileBytesSent = -1;
    }
}

bool CHttpMultipart::IsAbort()
{
    // Asks the callback again at the current position, but only from BuildHeaders until the last
    // file byte is counted.
    if (!m_Callback || m_FileBytesSent < 0)
        return false;
    return !m_Callback(m_CallbackContext, m_FilePath, m_FilePosition + m_FileBytesSent);
}

} // namespace communicate::detail
