#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SingerListResponse.h"

// The singers of a class, with pictures of size 150. No state; any thread.
class SingerListProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SingerListResponse> TokenData(const QByteArray& body);
};
