#pragma once

#include "p2p/common/FileStream.h"
#include "p2p/communicate/http/THttpUploadFile.h"
#include "p2p/communicate/service/HttpResponseOperator.h"

#include <memory>
#include <string>
#include <vector>

namespace communicate::detail {

// The body of a form POST, produced piece by piece: url-encoded fields, or multipart with one
// file, so a large file is never held whole.
class CHttpMultipart {
public:
    void SetHttpQueries(const HeaderList& queries);
    void SetUploadFile(const THttpUploadFile& file);
    void ResetRead();
    HeaderList BuildHeaders();
    bool NeedRead() const;
    bool Read(char* output, int& length);
    void NoteSentBytesCount(int count);
    bool IsAbort();
    // The file gave fewer bytes than its range promised: the body cannot be completed.
    bool IsBroken() const { return m_Broken; }

private:
    bool Produce();
    int PartsTotal() const;
    std::string FieldPart(size_t i) const;

    HeaderList m_Queries;
    std::string m_FilePath;
    std::string m_FileName;
    int m_FilePosition = 0;
    int m_FileLength = 0;
    std::string m_FileContentType;
    std::string m_Boundary;
    int m_PartIndex = 0;
    int m_FileCursor = -1;
    std::unique_ptr<common::FileStream> m_File;
    std::vector<char> m_PartBytes;
    THttpUploadFile::Progress m_Callback = nullptr;
    void* m_CallbackContext = nullptr;
    int m_LeftBytesCountBeforeFileContent = -1;
    int m_FileBytesSent = -1;
    bool m_Broken = false;
};

} // namespace communicate::detail
