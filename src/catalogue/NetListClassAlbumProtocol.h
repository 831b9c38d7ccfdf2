#pragma once

#include "catalogue/NetListClassAlbumResponse.h"
#include "catalogue/NetListProtocol.h"

// The albums of a library class. No state; any thread.
class NetListClassAlbumProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID);
    static QString requestURLWithoutCDN(int page, int pageSize, int tID);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<NetListClassAlbumResponse> TokenData(const QByteArray& body);
};
