#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SongResponseInfo.h"

// The new songs. No state; any thread.
class NetListNewSongsProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize);
    static QString requestURLWithoutCDN(int page, int pageSize);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SongResponseInfo> TokenData(const QByteArray& body);
};
