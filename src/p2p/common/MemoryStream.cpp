/*
 * Moves bytes between the caller's buffer and variables at a single shared position. Seek sets
 * that position without checking it, and Room then limits each Read and Write to the buffer. The
 * integer methods copy the host's byte order unchanged, which is little-endian only on such a
 * host. The buffer must outlive the stream.
 */
#include "p2p/common/MemoryStream.h"

#include <cassert>
#include <cstring>

namespace common {

MemoryStream::MemoryStream(unsigned char* buffer, int capacity, int initialSize)
    : buffer_(buffer)
    , readOnly_(false)
    , capacity_(capacity)
    , size_(initialSize)
    , position_(0)
{
}

// The const is cast away so that both constructors can share one pointer; readOnly_ records that
// Write must not be called, which is checked by assert alone.
MemoryStream::MemoryStream(const unsigned char* data, int length)
    : buffer_(const_cast<unsigned char*>(data))
    , readOnly_(true)
    , capacity_(length)
    , size_(length)
    , position_(0)
{
}

// Bytes that may be moved at the position: never outside [0, capacity), whatever Seek set.
int MemoryStream::Room(int count) const
{
    if (count <= 0 || position_ < 0 || position_ >= capacity_)
        return 0;
    // The limit is capacity_, not size_. Subtracting first avoids the overflow that position_ +
    // count could cause.
    const int left = capacity_ - position_;
    return count < left ? count : left;
}

int MemoryStream::Read(void* dest, int count)
{
    const int n = Room(count);
    if (n > 0) {
        std::memcpy(dest, buffer_ + position_, static_cast<size_t>(n));
        position_ += n;
    }
    return n;
}

int MemoryStream::Write(const void* src, int count)
{
    assert(!readOnly_);
    // Seeking past the end leaves a gap, which is zeroed before the write. With size 4, position 8
    // and capacity 16, bytes 4 to 7 become zero and the size 8.
    if (position_ > size_ && size_ >= 0 && size_ < capacity_) {
        const int gapEnd = position_ < capacity_ ? position_ : capacity_;
        std::memset(buffer_ + size_, 0, static_cast<size_t>(gapEnd - size_));
        size_ = gapEnd;
    }
    const int n = Room(count);
    if (n > 0) {
        std::memcpy(buffer_ + position_, src, static_cast<size_t>(n));
        position_ += n;
        if (position_ > size_)
            size_ = position_;
    }
    return n;
}

int MemoryStream::Seek(int offset, int origin)
{
    switch (origin) {
    case SO_BEGIN: position_ = offset; break;
    case SO_CURRENT: position_ += offset; break;
    case SO_END: position_ = size_ + offset; break;
    default: assert(!"unknown seek ORIGIN");
    }
    return position_;
}

void MemoryStream::ReadRaw(void* dest, int width) { ReadBuffer(dest, width); }

void MemoryStream::ReadInteger(unsigned long& v)
{
    // unsigned long is 8 bytes on 64-bit Linux, but the stream holds 4, so the value passes
    // through a 32-bit variable. The upper half reads as zero.
    uint32_t w = static_cast<uint32_t>(v);
    ReadRaw(&w, 4);
    v = w;
}

void MemoryStream::WriteInteger(unsigned long v)
{
    const uint32_t w = static_cast<uint32_t>(v);
    WriteBuffer(&w, 4);
}

unsigned char MemoryStream::ReadUInt8()
{
    // Starting from zero gives a defined result when the stream runs out, since a short read
    // leaves the remaining bytes untouched. The same holds for the two wider reads below.
    unsigned char v = 0;
    ReadInteger(v);
    return v;
}

unsigned short MemoryStream::ReadUInt16()
{
    unsigned short v = 0;
    ReadInteger(v);
    return v;
}

int MemoryStream::ReadInt32()
{
    int v = 0;
    ReadInteger(v);
    return v;
}

unsigned char MemoryStream::ReadString(char* dest, int destCapacity)
{
    assert(dest && destCapacity > 0);
    unsigned char length = 0;
    ReadInteger(length);
    // One byte is kept for the terminator. With capacity 8 and a stored length of 10, 7 bytes are
    // read and the next read begins at the eighth.
    const int wanted = length < destCapacity ? length : destCapacity - 1;
    const int n = Read(dest, wanted);
    // Uses the count actually read, so the text is terminated even when the stream ends early.
    dest[n] = '\0';
    return static_cast<unsigned char>(n);
}

} // namespace common
