#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class SongInfo;

// What the URL renewal of a song record asks of other areas: the song tracker and the two
// quality settings. The catalogue and settings code install the real ones at start-up; until
// then every renewal finds no answer. Installed hooks may be called from any thread.
struct SongURLServices {
    // The tracker's listening answer for the record at that listening quality (as
    // userTryListenQuality gave it to the renewal), or nothing (no reply or a refusal).
    std::function<std::optional<QVariantMap>(const SongInfo& song, int quality)> tryListenSongInfo;
    // The tracker's download answer for a file hash; isMp3 asks for an mp3 file, else m4a.
    std::function<std::optional<QVariantMap>(const QString& hash, bool isMp3)> downloadSongInfo;
    // The user's listening quality (1 m4a, 2 mp3, 3 high-quality mp3).
    std::function<int()> userTryListenQuality;
    // The download quality setting (1 mp3, 2 m4a).
    std::function<int()> downloadSongQuality;

    static void install(const SongURLServices& services);
    static SongURLServices current();
};
