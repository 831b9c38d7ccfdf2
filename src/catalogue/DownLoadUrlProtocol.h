#pragma once

#include "foundation/JsonReply.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class SongInfo;

// Asks the song tracker for the current address of a song file by its hash: a signed GET whose
// JSON reply carries "url", "fileSize", "bitRate", "extName", "timeLength" and "isnew". Every
// lookup blocks the calling thread (never the main thread) for at most the time-out; the reply
// is read whole up to a bound. No answer is std::nullopt.
class DownLoadUrlProtocol {
public:
    DownLoadUrlProtocol() = delete;

    // Settings key of the tracker's signing salt; the built-in value answers until one is stored.
    static constexpr const char* kSaltKey = "songTrackerSalt";
    static constexpr const char* kBuiltInSalt = "vormelt";
    static constexpr int kTimeOutSeconds = 10;
    static constexpr qint64 kMaxReplyBytes = JsonReply::kSmall.bytes;

    // The listening address for the user's quality on the current network; only a reply whose
    // "status" reads as 1 counts.
    static std::optional<QVariantMap> tryListenSongInfo(const SongInfo& song);
    // The same at a listening quality the caller has read already.
    static std::optional<QVariantMap> tryListenSongInfo(const SongInfo& song, int quality);
    // The download address (command 4 for mp3, else 3); refused only by a "status" of text "0".
    static std::optional<QVariantMap> downloadSongInfo(const QString& hash, bool isMp3);
    // The listening address by the account's top quality (13 may fall back to 4); status 1 only.
    static std::optional<QVariantMap> downloadSongInfoForListen(const QString& hash, bool isMp3,
                                                                unsigned maxListenQuality);
    // The fixed tracker address without "authType"; refused only by a "status" of text "0".
    static std::optional<QVariantMap> reDownUrl(const QString& hash);

    // The request address for a command and hash.
    static QString requestURL(int cmd, const QString& hash);
    // MD5 hex of the hash followed by the salt.
    static QString keyForHash(const QString& hash);

    // Makes song records renew their listening and download addresses here.
    static void installSongURLServices();

private:
    static std::optional<QVariantMap> fetch(const QString& url, bool withUserAgent);
};
