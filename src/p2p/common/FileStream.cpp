/*
 * Wraps a stdio stream that is opened in the constructor and closed in the destructor. A failed
 * open shows only in IsOpened, after which the operations return 0, -1 or false. Read and Write
 * share one file position, and C requires a Seek or Flush between a write and a following read,
 * and a Seek between a read and a following write. WriteAt goes around the stream buffer to the
 * descriptor.
 */
#include "p2p/common/FileStream.h"

#include <cassert>
#include <cerrno>
#include <unistd.h>

namespace common {

namespace {
constexpr long kPiece = 65536;
}

FileStream::FileStream(const std::string& path, bool readOnly, bool createNew)
    : file_(nullptr)
    , readOnly_(readOnly)
{
    assert(!readOnly || !createNew);
    const char* mode = readOnly ? "rb" : (createNew ? "wb+" : "rb+");
    file_ = std::fopen(path.c_str(), mode);
    if (!file_ && !readOnly && !createNew)
        file_ = std::fopen(path.c_str(), "wb+"); // "rb+" fails only when the file is missing
}

FileStream::~FileStream()
{
    // fclose writes out what is still buffered, but its result is dropped; call Flush first to
    // learn whether that succeeded.
    if (file_)
        std::fclose(file_);
}

long FileStream::GetSize()
{
    if (!file_)
        return -1;
    // The size is found by seeking to the end, so the position is remembered and put back for the
    // next read or write.
    const long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file_);
    if (std::fseek(file_, here, SEEK_SET) != 0)
        return -1;
    return size;
}

long FileStream::Read(void* buffer, long count)
{
    if (!file_)
        return 0;
    long done = 0;
    while (done < count) {
        // A count of 150000 is moved as 65536, 65536 and 18928 bytes.
        const long piece = count - done < kPiece ? count - done : kPiece;
        const size_t n = std::fread(static_cast<char*>(buffer) + done, 1, static_cast<size_t>(piece), file_);
        // Both end of file and an error stop the loop; IsError tells them apart. The bytes read so
        // far are still counted.
        if (n == 0)
            break;
        done += static_cast<long>(n);
    }
    return done;
}

long FileStream::Write(const void* buffer, long count)
{
    if (!file_)
        return 0;
    long done = 0;
    while (done < count) {
        const long piece = count - done < kPiece ? count - done : kPiece;
        const size_t n = std::fwrite(static_cast<const char*>(buffer) + done, 1, static_cast<size_t>(piece), file_);
        if (n == 0)
            break;
        done += static_cast<long>(n);
    }
    return done;
}

long FileStream::WriteAt(long offset, const void* buffer, long count)
{
    // Earlier buffered writes must reach the file first, or a later flush could overwrite these
    // bytes with older ones.
    if (!file_ || std::fflush(file_) != 0)
        return 0;
    long done = 0;
    while (done < count) {
        // pwrite leaves the file position alone, so sequential use of the stream can continue. It
        // may write less than asked, hence the loop, and a signal that interrupts it just causes
        // another try.
        const ssize_t n = pwrite(fileno(file_), static_cast<const char*>(buffer) + done,
                                 static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

long FileStream::Seek(long offset, int origin)
{
    if (!file_ || std::fseek(file_, offset, origin) != 0)
        return -1;
    return std::ftell(file_);
}

int FileStream::Descriptor() const { return file_ ? fileno(file_) : -1; }

bool FileStream::Flush() { return file_ && std::fflush(file_) == 0; }

} // namespace common
