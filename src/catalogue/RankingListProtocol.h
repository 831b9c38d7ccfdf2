#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/RankingListResponse.h"

// The ranking lists, for the client's channel. No state; any thread.
class RankingListProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize);
    static QString requestURLWithoutCDN(int page, int pageSize);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<RankingListResponse> TokenData(const QByteArray& body);
};
