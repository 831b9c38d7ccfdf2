#pragma once

namespace mubix_p2p::detail {

// Reads bytes of a video that are present: the count copied, or below 1 when there is none.
class IFileRead {
public:
    virtual ~IFileRead() = default;
    virtual int Read(int offset, void* buffer, int size) = 0;
    // The count of bytes present from offset on, at most size; below 1 when there is none.
    virtual int HeldLength(int offset, int size) = 0;
    // A new descriptor of the file the bytes are in, for the caller to close; -1 when there is
    // no file.
    virtual int DuplicateDescriptor() = 0;
    // Whether the byte at offset is also still in memory, in the piece just written to the file
    // (Read copies from there).
    virtual bool IsFresh(int offset) = 0;
};

} // namespace mubix_p2p::detail
