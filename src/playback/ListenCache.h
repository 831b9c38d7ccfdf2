#pragma once

#include "library/SongInfo.h"

#include <QByteArray>

// The listening cache: online songs received whole are kept as files in Documents/mxcache with a
// row each in "listen_cache", at most the 30 most recent; the play road then finds them locally.
class ListenCache {
public:
    static constexpr int kMaxSongs = 30;

    ListenCache() = delete;

    // Keeps the received bytes of the song that played: writes the file when it is not there yet
    // (posting "songbuffered_cache" with "songInfo" and "savePath"), adds the row and drops the
    // oldest songs beyond 30 with their files; a song cached before only gets a new time. False
    // when the song's file name cannot name a file of the folder ("/", "..", empty).
    static bool saveBuffToCacheFiles(const SongInfoPtr& song, const QByteArray& bytes);
    // The received bytes are the song: they match the hash the song was fetched by (when that is
    // an MD5) and decode as audio. The caller has checked them against their announced length.
    static bool isTheSong(const SongInfo& song, const QByteArray& bytes);
    // A path of the listening cache loses its file and its row, so that the song is fetched
    // again; false for a path outside the cache.
    static bool dropCachedFile(const QString& path);
    // Whether the path names a file of the listening cache folder.
    static bool isCachedFile(const QString& path);

private:
    static bool isPlainFileName(const QString& name);
    static void trimToLimit();
};
