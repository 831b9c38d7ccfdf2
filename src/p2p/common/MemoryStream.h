#pragma once

#include "p2p/common/KSeekOrigin.h"

#include <cstdint>

namespace common {

// Reads and writes little-endian integers and short strings over a buffer that the caller owns.
// Running out of data or room is not an error: reads and writes return short counts.
class MemoryStream {
public:
    MemoryStream(unsigned char* buffer, int capacity, int initialSize);
    MemoryStream(const unsigned char* data, int length);

    int Read(void* dest, int count);
    int ReadBuffer(void* dest, int count) { return Read(dest, count); }
    int Write(const void* src, int count);
    int WriteBuffer(const void* src, int count) { return Write(src, count); }

    int Seek(int offset, int origin);
    int GetPosition() { return Seek(0, SO_CURRENT); }
    int SetPosition(int offset) { return Seek(offset, SO_BEGIN); }
    int GetSize() const { return size_; }

    void ReadInteger(unsigned char& v) { ReadRaw(&v, 1); }
    void ReadInteger(unsigned short& v) { ReadRaw(&v, 2); }
    void ReadInteger(unsigned int& v) { ReadRaw(&v, 4); }
    void ReadInteger(unsigned long& v);
    void ReadInteger(int& v) { ReadRaw(&v, 4); }
    unsigned char ReadUInt8();
    unsigned short ReadUInt16();
    int ReadInt32();

    void WriteInteger(unsigned char v) { WriteBuffer(&v, 1); }
    void WriteInteger(unsigned short v) { WriteBuffer(&v, 2); }
    void WriteInteger(unsigned int v) { WriteBuffer(&v, 4); }
    void WriteInteger(unsigned long v);
    void WriteInteger(int v) { WriteBuffer(&v, 4); }

    // A 1-byte length, then that many bytes; an over-long string is cut to capacity - 1 and
    // its rest stays in the stream.
    unsigned char ReadString(char* dest, int destCapacity);

private:
    void ReadRaw(void* dest, int width);
    int Room(int count) const;

    unsigned char* buffer_;
    bool readOnly_;
    int capacity_;
    int size_;
    int position_;
};

} // namespace common
