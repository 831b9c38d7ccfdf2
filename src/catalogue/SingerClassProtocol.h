#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SingerClassResponse.h"

// The classes of singers (page and page size are not sent). No state; any thread.
class SingerClassProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize);
    static QString requestURLWithoutCDN(int page, int pageSize);
    // Each class carries its picture when the image cache already holds it.
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SingerClassResponse> TokenData(const QByteArray& body);
};
