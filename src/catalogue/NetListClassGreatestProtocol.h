#pragma once

#include "catalogue/NetListClassGreatestResponse.h"
#include "catalogue/NetListProtocol.h"

// The collections of a library class. No state; any thread.
class NetListClassGreatestProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID);
    static QString requestURLWithoutCDN(int page, int pageSize, int tID);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<NetListClassGreatestResponse> TokenData(const QByteArray& body);
};
