#pragma once

#include "p2p/mvproxy/IFileRead.h"

#include <cstdint>

namespace mubix_p2p::detail {

// What an MV source reports to the proxy, never with a lock of the source held. A start or a
// length below 0 means the source failed. The bytes are read from the reporting source itself:
// a report may come from inside the source's fetch callback, where the source cannot end, so the
// proxy takes no reference to it there (the last one would end it).
class IMVDataExchange {
public:
    virtual ~IMVDataExchange() = default;
    virtual void OnDataValid(int64_t sessionId, int start, int length, IFileRead& source) = 0;
    virtual void OnGetFileSize(int64_t sessionId, int size) = 0;
};

} // namespace mubix_p2p::detail
