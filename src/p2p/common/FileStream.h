#pragma once

#include "p2p/common/KSeekOrigin.h"

#include <cstdio>
#include <string>

namespace common {

// A thin stdio file: used for cache files, their side files and upload parts.
class FileStream {
public:
    FileStream(const std::string& path, bool readOnly, bool createNew);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool IsOpened() const { return file_ != nullptr; }
    bool IsError() const { return file_ && std::ferror(file_); }
    long GetSize();
    long Read(void* buffer, long count);
    long Write(const void* buffer, long count);
    // Writes at an offset with one call, past the stream's buffer: the bytes are in the file
    // when it returns.
    long WriteAt(long offset, const void* buffer, long count);
    long Seek(long offset, int origin);
    long SetPosition(long offset) { return Seek(offset, SO_BEGIN); }
    bool Flush();
    int Descriptor() const;

private:
    FILE* file_;
    bool readOnly_;
};

} // namespace common
