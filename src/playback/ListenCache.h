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

private:
    static bool isPlainFileName(const QString& name);
    static void trimToLimit();
};
