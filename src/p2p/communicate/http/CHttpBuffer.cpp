/*
 * Holds bytes in one contiguous block, with size_ never above capacity_. Growth moves the content
 * to a new block, so pointers taken earlier become invalid.
 */
#include "p2p/communicate/http/CHttpBuffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace communicate::detail {

bool CHttpBuffer::EnsureBuffer(unsigned long length)
{
    assert(length <= 0x7FFFFFFFul);
    if (capacity_ - size_ >= length)
        return true;
    // Room doubles, so a body that arrives in many pieces is not copied again for each piece.
    const size_t needed = (size_ + length + 1023) / 1024 * 1024;
    // With 4000 bytes held in 4096, asking for 200 more needs 5120 after rounding; doubling gives
    // 8192, exact growth stays at 5120. The very first block is just the length asked.
    const size_t capacity = capacity_ == 0 ? length : exact_ ? needed : std::max<size_t>(needed, capacity_ * 2);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_)
        std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
    return true;
}

long CHttpBuffer::Add(const void* data, unsigned long length)
{
    assert(data && length <= 0x7FFFFFFFul);
    if (length > 0) {
        EnsureBuffer(length);
        std::memcpy(data_.get() + size_, data, length);
        size_ += length;
    }
    return static_cast<long>(length);
}

void CHttpBuffer::Commit(unsigned long length)
{
    assert(size_ + length <= capacity_);
    size_ += length;
}

void CHttpBuffer::Insert(unsigned long offset, const void* data, unsigned long length)
{
    assert(data && length > 0 && offset <= size_);
    EnsureBuffer(length);
    // The tail moves up before the gap is filled, by memmove because the ranges may overlap. The
    // data must lie outside this buffer, since growing frees the old block.
    std::memmove(data_.get() + offset + length, data_.get() + offset, size_ - offset);
    std::memcpy(data_.get() + offset, data, length);
    size_ += length;
}

void CHttpBuffer::Remove(unsigned long length, unsigned long offset)
{
    assert(offset + length <= size_);
    std::memmove(data_.get() + offset, data_.get() + offset + length, size_ - offset - length);
    size_ -= length;
}

} // namespace communicate::detail
