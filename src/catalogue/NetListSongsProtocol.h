#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SongResponseInfo.h"

// The songs of a list given by id and type. No state; any thread.
class NetListSongsProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID, int ctype);
    static QString requestURLWithoutCDN(int page, int pageSize, int tID, int ctype);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SongResponseInfo> TokenData(const QByteArray& body);
};
