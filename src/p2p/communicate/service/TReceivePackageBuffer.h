#pragma once

#include "p2p/communicate/service/TInAddr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace communicate::detail {

// One received message, from a datagram or from an HTTP connection, with its own memory.
struct TReceivePackageBuffer {
    explicit TReceivePackageBuffer(int memorySize = 0) { SetMemorySize(memorySize); }
    TReceivePackageBuffer(const TReceivePackageBuffer& o) { Copy(o, true); }
    TReceivePackageBuffer& operator=(const TReceivePackageBuffer& o)
    {
        if (this != &o)
            Copy(o, true);
        return *this;
    }

    void SetMemorySize(int n);
    // Copies every field; with memory, the copy's data points at the same offset in its own copy.
    void Copy(const TReceivePackageBuffer& source, bool withMemory);
    void TakeMemory(std::vector<unsigned char>&& bytes);

    int64_t serial = 0;
    unsigned char* data = nullptr;
    int length = 0;
    TSockAddr from{TInAddr::FromLong(0), 0};
    uint8_t packageVersion = 0;
    int kind = 0;
    int protocolVersion = 0;
    int status = 0;
    int64_t sessionId = 0;
    TSockAddr secondAddress{TInAddr::FromLong(0), 0};
    bool flag = false;
    std::vector<unsigned char> memory;
    bool valid = false;
    std::string host;
    std::string target;
    std::string location;
};

} // namespace communicate::detail
