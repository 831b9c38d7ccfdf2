#pragma once

#include "playback/FileBuffer.h"

// While it lives, the song buffers made hold this many bytes in memory; a song beyond goes on in
// a file.
class MemoryBound {
public:
    explicit MemoryBound(int bytes) { FileBuffer::setMemoryBound(bytes); }
    ~MemoryBound() { FileBuffer::setMemoryBound(0); }
    MemoryBound(const MemoryBound&) = delete;
    MemoryBound& operator=(const MemoryBound&) = delete;
};
