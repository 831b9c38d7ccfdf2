#include "p2p/communicate/http/CHttpBuffer.h"

#include <algorithm>
#include <cassert>

namespace communicate::detail {

bool CHttpBuffer::EnsureBuffer(unsigned long length)
{
    assert(length <= 0x7FFFFFFFul);
    // Room doubles, so a body that arrives in many pieces is not copied again for each piece.
    if (data_.capacity() - data_.size() < length)
        data_.reserve(std::max<size_t>((data_.size() + length + 1023) / 1024 * 1024, data_.capacity() * 2));
    return true;
}

long CHttpBuffer::Add(const void* data, unsigned long length)
{
    assert(data && length <= 0x7FFFFFFFul);
    if (length > 0) {
        EnsureBuffer(length);
        const char* p = static_cast<const char*>(data);
        data_.insert(data_.end(), p, p + length);
    }
    return static_cast<long>(length);
}

void CHttpBuffer::Insert(unsigned long offset, const void* data, unsigned long length)
{
    assert(data && length > 0 && offset <= data_.size());
    EnsureBuffer(length);
    const char* p = static_cast<const char*>(data);
    data_.insert(data_.begin() + static_cast<long>(offset), p, p + length);
}

void CHttpBuffer::Remove(unsigned long length, unsigned long offset)
{
    assert(offset + length <= data_.size());
    data_.erase(data_.begin() + static_cast<long>(offset), data_.begin() + static_cast<long>(offset + length));
}

} // namespace communicate::detail
