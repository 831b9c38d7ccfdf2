#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SingerItemInfoResponse.h"

// A singer's introduction (page and page size are not sent). No state; any thread.
class SingerItemInfoProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SingerItemInfoResponse> TokenData(const QByteArray& body);
};
