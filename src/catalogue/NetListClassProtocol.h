#pragma once

#include "catalogue/NetListClassResponse.h"
#include "catalogue/NetListProtocol.h"

// The classes of the music library (page and page size are not sent). No state; any thread.
class NetListClassProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize);
    static QString requestURLWithoutCDN(int page, int pageSize);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<NetListClassResponse> TokenData(const QByteArray& body);
};
