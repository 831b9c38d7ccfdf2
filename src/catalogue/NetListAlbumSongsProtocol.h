#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SongResponseInfo.h"

// The songs of an album. No state; any thread.
class NetListAlbumSongsProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID);
    static QString requestURLWithoutCDN(int page, int pageSize, int tID);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SongResponseInfo> TokenData(const QByteArray& body);
};
