/*
 * Manages the memory of one received message and keeps data and length in step with it. data
 * points into memory, so the two must change together.
 */
#include "p2p/communicate/service/TReceivePackageBuffer.h"

namespace communicate::detail {

void TReceivePackageBuffer::SetMemorySize(int n)
{
    if (n <= 0) {
        memory.clear();
        data = nullptr;
        length = 0;
        return;
    }
    memory.assign(static_cast<size_t>(n), 0);
    data = memory.data();
    length = n;
}

void TReceivePackageBuffer::TakeMemory(std::vector<unsigned char>&& bytes)
{
    memory = std::move(bytes);
    // An empty vector may still return a non-null pointer, so null is set here explicitly.
    data = memory.empty() ? nullptr : memory.data();
    length = static_cast<int>(memory.size());
}

void TReceivePackageBuffer::Copy(const TReceivePackageBuffer& o, bool withMemory)
{
    serial = o.serial;
    from = o.from;
    packageVersion = o.packageVersion;
    kind = o.kind;
    protocolVersion = o.protocolVersion;
    status = o.status;
    sessionId = o.sessionId;
    secondAddress = o.secondAddress;
    flag = o.flag;
    valid = o.valid;
    host = o.host;
    target = o.target;
    location = o.location;
    if (withMemory && !o.memory.empty() && o.data) {
        memory = o.memory;
        // The source's pointer would refer to the source's memory; if o.data is 13 bytes in, the
        // copy's data is 13 bytes into its own.
        data = memory.data() + (o.data - o.memory.data());
        length = o.length;
    } else {
        memory.clear();
        data = nullptr;
        length = 0;
    }
}

} // namespace communicate::detail
