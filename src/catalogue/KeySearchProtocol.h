#pragma once

#include "catalogue/KeySearchSingerInfo.h"
#include "catalogue/NetListProtocol.h"

// The older song search and the result counts of a keyword. Building either address adds the
// keyword, as typed, to the search history. No state of its own; any thread.
class KeySearchProtocol : public NetListProtocol {
public:
    static constexpr const char* kCountPath = "/api/v3/search/count";

    static QString requestURL(int page, int pageSize, const QString& keyword);
    static QString requestURL(int type, const QString& keyword);
    // The result counts ("songs" stays empty); null for an absent, empty or unreadable body.
    static std::unique_ptr<KeySearchSingerInfo> TokenData(const QByteArray& body);

    // The search address: "songsinger" of the configuration, else the built-in one.
    static QString searchURL(bool cdn);
};
