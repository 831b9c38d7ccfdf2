#pragma once

#include <cstdint>
#include <vector>

namespace communicate::detail {

void SetBit(uint32_t& word, int n, bool on);
bool GetBit(uint32_t word, int n);

// The fragments of one version-4 message, one block per fragment index.
class Protocol4Packer {
public:
    struct TBlock {
        std::vector<unsigned char> memory;
        int offset = 0;
        int length = 0;
    };

    Protocol4Packer(int64_t serial, int count, int totalLength, uint32_t now);
    bool IsValid() const { return count_ > 0 && count_ <= 32; }
    // Keeps the fragment's datagram memory (moved in) with its payload at offset/length.
    void AddPackage(int index, std::vector<unsigned char>&& memory, int offset, int length);
    uint32_t MissingBitmap() const { return missing_; }
    int TotalLength() const { return totalLength_; }
    int Count() const { return count_; }
    int BlockLengthSum() const;
    void CopyBuffer(unsigned char* dest) const;
    uint32_t CreatedAt() const { return created_; }

private:
    int64_t serial_;
    int count_;
    int added_ = 0;
    uint32_t missing_;
    int totalLength_;
    uint32_t created_;
    std::vector<TBlock> blocks_;
};

} // namespace communicate::detail
