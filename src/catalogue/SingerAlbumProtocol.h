#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SingerAlbumResponse.h"

// A singer's albums. No state; any thread.
class SingerAlbumProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID);
    static QString requestURLWithoutCDN(int page, int pageSize, int tID);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SingerAlbumResponse> TokenData(const QByteArray& body);
};
