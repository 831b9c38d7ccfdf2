#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SingerSearchResponse.h"

// The singers found for a keyword: always the first 20, pictures of size 72. No state; any thread.
class SingerSearchProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, const QString& keyword);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SingerSearchResponse> TokenData(const QByteArray& body);
};
