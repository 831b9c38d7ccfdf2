#pragma once

#include "catalogue/NetListProtocol.h"
#include "catalogue/SingerMVResponse.h"

// A singer's music videos, on the fixed video list address. No state; any thread.
class SingerMVProtocol : public NetListProtocol {
public:
    static QString requestURL(int page, int pageSize, int tID, const QString& singerName);
    static QString requestURLWithoutCDN(int page, int pageSize, int tID, const QString& singerName);
    // Null also for any status but 1: callers see a successful reply or nothing.
    static std::unique_ptr<SingerMVResponse> TokenData(const QByteArray& body);
};
