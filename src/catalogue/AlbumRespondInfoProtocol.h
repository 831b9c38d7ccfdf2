#pragma once

#include "catalogue/AlbumRespondInfo.h"
#include "catalogue/NetListProtocol.h"

// The information of one song list or album. No state; any thread.
class AlbumRespondInfoProtocol : public NetListProtocol {
public:
    static QString requestURLWithtID(int tID, int ctype);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<AlbumRespondInfo> tokenAlbumInfoData(const QByteArray& body);
};
