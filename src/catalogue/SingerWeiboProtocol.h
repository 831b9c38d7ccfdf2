#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SingerWeiboResponse.h"

// A singer's microblog posts. No state; any thread.
class SingerWeiboProtocol : public NetListProtocol {
public:
    static QString requestURL(const QString& singerName, int count);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<SingerWeiboResponse> TokenData(const QByteArray& body);
};
