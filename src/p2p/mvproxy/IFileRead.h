#pragma once

namespace mubix_p2p::detail {

// Reads bytes of a video that are present: the count copied, or below 1 when there is none.
class IFileRead {
public:
    virtual ~IFileRead() = default;
    virtual int Read(int offset, void* buffer, int size) = 0;
};

} // namespace mubix_p2p::detail
