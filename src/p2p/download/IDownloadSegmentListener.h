#pragma once

#include "p2p/download/DownloadDefs.h"

#include <cstdint>

namespace mubix_p2p {

// What a requested byte range reports. The engine never deletes a listener: whoever removes the
// segment does. The data of OnRecvBuffer is valid only during the call.
class IDownloadSegmentListener {
public:
    virtual ~IDownloadSegmentListener() = default;
    virtual void OnRecvBuffer(const unsigned char* data, int32_t length, int32_t byteIndex) = 0;
    virtual void OnComplete() {}
    virtual void OnFailed(KDownErrorCode) {}
};

} // namespace mubix_p2p
