#pragma once

#include "catalogue/LocalSingerResponse.h"
#include "catalogue/NetListProtocol.h"

// The plain list of singer names of a library version. No state; any thread.
class LocalSingerProtocol : public NetListProtocol {
public:
    static QString requestURL(int libraryVersion);
    // The body split at every line break, a last empty piece included; null for an absent,
    // empty or oversized body or one that is not UTF-8.
    static std::unique_ptr<LocalSingerResponse> TokenData(const QByteArray& body);
};
