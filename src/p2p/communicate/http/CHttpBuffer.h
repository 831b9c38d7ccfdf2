#pragma once

#include <vector>

namespace communicate::detail {

// The growable byte buffer in which messages are assembled and received. Capacity grows to the
// next multiple of 1 KiB above the content and is kept while the buffer lives.
class CHttpBuffer {
public:
    CHttpBuffer() { data_.reserve(1); }

    long Add(const void* data, unsigned long length);
    bool EnsureBuffer(unsigned long length);
    void Insert(unsigned long offset, const void* data, unsigned long length);
    void Remove(unsigned long length, unsigned long offset = 0);
    void Clear() { data_.clear(); }
    // Exchanges the contents (and the room) of two buffers without copying.
    void Swap(CHttpBuffer& other) { data_.swap(other.data_); }
    unsigned long GetLength() const { return data_.size(); }
    unsigned long GetCapacity() const { return data_.capacity(); }
    const char* GetBuffer() const { return data_.empty() ? "" : data_.data(); }
    char* GetWritableBuffer() { return data_.data(); }

private:
    std::vector<char> data_;
};

} // namespace communicate::detail
