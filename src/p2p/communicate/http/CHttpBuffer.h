#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace communicate::detail {

// The growable byte buffer in which messages are assembled and received. Capacity grows to the
// next multiple of 1 KiB above the content and is kept while the buffer lives.
class CHttpBuffer {
public:
    CHttpBuffer() { EnsureBuffer(1); }

    // Room grows to what is asked alone instead of doubling: for a buffer whose room is counted
    // against a bound before it grows, where more room than asked would pass the bound.
    void SetExactGrowth(bool exact) { exact_ = exact; }

    long Add(const void* data, unsigned long length);
    bool EnsureBuffer(unsigned long length);
    // Room for length more bytes at the end, to be filled in place (a socket receives straight
    // into it) and kept with Commit.
    char* Reserve(unsigned long length)
    {
        EnsureBuffer(length);
        return data_.get() + size_;
    }
    void Commit(unsigned long length);
    void Insert(unsigned long offset, const void* data, unsigned long length);
    void Remove(unsigned long length, unsigned long offset = 0);
    void Clear() { size_ = 0; }
    // Exchanges the contents (and the room) of two buffers without copying; each keeps its way
    // of growing.
    void Swap(CHttpBuffer& other)
    {
        data_.swap(other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    unsigned long GetLength() const { return size_; }
    unsigned long GetCapacity() const { return capacity_; }
    const char* GetBuffer() const { return size_ == 0 ? "" : data_.get(); }
    char* GetWritableBuffer() { return data_.get(); }

private:
    std::unique_ptr<char[]> data_; // not initialised: received bytes are written over it
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool exact_ = false;
};

} // namespace communicate::detail
