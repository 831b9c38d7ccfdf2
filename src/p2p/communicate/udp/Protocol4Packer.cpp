/*
 * Keeps the fragments of one message with a bit for each index still missing, and joins them in
 * index order. AddPackage clears the bits; once none is left, BlockLengthSum and CopyBuffer cover
 * the whole message.
 */
#include "p2p/communicate/udp/Protocol4Packer.h"

#include <cstring>

namespace communicate::detail {

void SetBit(uint32_t& word, int n, bool on)
{
    if (on)
        word |= 1u << n;
    else
        word &= ~(1u << n);
}

bool GetBit(uint32_t word, int n) { return (word >> n) & 1u; }

Protocol4Packer::Protocol4Packer(int64_t serial, int count, int totalLength, uint32_t now)
    : serial_(serial)
    , count_(count)
    , missing_(0)
    , totalLength_(totalLength)
    , created_(now)
{
    // A count of 3 gives the bitmap 7. The limit of 32 keeps the shift inside the word, since this
    // runs before IsValid is asked.
    for (int i = 0; i < count && i < 32; ++i)
        SetBit(missing_, i, true);
}

void Protocol4Packer::AddPackage(int index, std::vector<unsigned char>&& memory, int offset, int length)
{
    ++added_;
    SetBit(missing_, index, false);
    if (blocks_.empty())
        blocks_.resize(static_cast<size_t>(count_));
    // A repeated index replaces the earlier block, so its length is not summed twice.
    TBlock& b = blocks_[static_cast<size_t>(index)];
    b.memory = std::move(memory);
    b.offset = offset;
    b.length = length;
}

int Protocol4Packer::BlockLengthSum() const
{
    long sum = 0;
    for (const TBlock& b : blocks_)
        sum += b.length;
    return sum == totalLength_ ? static_cast<int>(sum) : -1;
}

void Protocol4Packer::CopyBuffer(unsigned char* dest) const
{
    for (const TBlock& b : blocks_) {
        if (b.length > 0)
            std::memcpy(dest, b.memory.data() + b.offset, static_cast<size_t>(b.length));
        dest += b.length;
    }
}

} // namespace communicate::detail
