#pragma once

#include "catalogue/SongResponseInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The base of the catalogue request classes: the base address of each catalogue service and the
// song list parser. A base address is the server configuration's value for the service's key
// (its "src" attribute for the origin twins) when that is a non-empty text, else a built-in
// address on the service host. No state; any thread (a lookup may wait for the configuration).
class NetListProtocol {
public:
    NetListProtocol() = delete;

    static constexpr const char* kLibraryPath = "/new/app/i/quku.php";
    static constexpr const char* kSongListPath = "/new/app/i/vivir.php";
    static constexpr const char* kSingerPath = "/new/app/i/singer.php";
    static constexpr const char* kToolPath = "/new/app/i/tool.php";
    static constexpr const char* kSearchPath = "/new/app/i/search.php";
    static constexpr const char* kMvPath = "/new/app/i/mv.php";
    static constexpr int kUserRightPort = 9638;

    static QString netListURL(); // "musiclib"
    static QString rankingURL(); // "songlist"
    static QString singerURL();  // "singerlib"
    // One or more "host:port" entries separated by ",".
    static QString userRightServerIps();

    static QString cdnBaseURL(const QString& key, const QString& defaultPath);
    static QString originBaseURL(const QString& key, const QString& defaultPath);

    // The CDN (or origin) base of `key` followed directly by the query text.
    static QString address(bool cdn, const QString& key, const QString& defaultPath, const QString& query);

    // Null: only the service classes build addresses.
    static QString requestURL(int page, int pageSize);

    // The song list reply, or null for an absent, empty or unreadable body. The reply is filled
    // whatever its status; the caller decides by it.
    static std::unique_ptr<SongResponseInfo> TokenData(const QByteArray& body);
    static std::unique_ptr<SongResponseInfo> TokenSongData(const QByteArray& body);
};
