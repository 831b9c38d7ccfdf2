#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/RecommendResponse.h"

// The recommended lists. No state; any thread.
class NetListRecommendProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize);
    static QString requestURLWithoutCDN(int page, int pageSize);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<RecommendResponse> TokenData(const QByteArray& body);
};
