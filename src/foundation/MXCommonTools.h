#pragma once

#include "library/SongInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Class-level utilities of the application, grouped by the area they serve. Each group is
// implemented in its own source file (MXCommonTools*.cpp).
class MXCommonTools {
public:
    MXCommonTools() = delete;

    // --- Hash comparison (MXCommonTools.cpp) ------------------------------------------------

    // ---

    // --- Backup exclusion of files and folders (MXCommonTools.cpp) --------------------------

    // ---

    // --- Letter-index sorting (MXCommonToolsSort.cpp) ----------------------------------------

    // ---

    // --- DES ciphers and Base64 (MXCommonToolsCipher.cpp) ------------------------------------

    // ---

    // --- Song file names and paths (MXCommonToolsPaths.cpp) ----------------------------------
    // Folders of song and video files under the documents and library caches folders; the
    // builders never create a folder and never fail. Stored paths are re-rooted under the
    // current folders by the folder name they contain; a null QString when they cannot be.

    static QString cacheFileDir();
    static QString cacheFilePath(const QString& name);
    static QString targetFileDir();
    static QString targetFilePath(const QString& name);
    static QString offlineFileDir();
    static QString offlineFilePath(const QString& name);
    static QString tempFilePath(const QString& name);
    static QString offlineTempFilePath(const QString& name);
    static QString MVFileDir();
    static QString MVFilePath(const QString& name);
    static QString tempMVPath(const QString& name);
    // The download file name of the song: fileName with ".m4a", "_HQ.mp3" or ".mp3".
    static QString createFileNameFromSongInfo(const SongInfo* song);
    static bool isHDFromSongPathName(const QString& value);
    static QString realLocalSongPath(const QString& storedPath);
    static QString perVersionLocalSongPath(const QString& storedPath);
    static QString shareMusicPathName(const QString& storedPath);
    static bool isLocalFileExsit(const QString& storedPath);
    static bool isShareSongExsitByName(const QString& name);
    static bool isShareSongExistBySong(const SongInfo* song);

    // ---

    // --- Local copies and song record builders (MXCommonToolsLocal.cpp) ---------------------
    // Records are returned as shared pointers; nullptr stands for no record.

    // The local record that stands for an online song, or nullptr.
    static SongInfoPtr localSongInfoForSong(const SongInfo* song);
    static SongInfoPtr localSongInfoForHash(const QString& hash);
    static SongInfoPtr localSongInfoForName(const QString& name);
    // A copy of the song's playable fields; the others keep the values of a new record.
    static SongInfoPtr cloneSongInfo(const SongInfo* song);
    static SongInfoPtr createSongInfoFromMusicInfo(const SongInfo* music);
    // fileURL of a library record, songURL of any other record.
    static QString realFileURL(const SongInfo* song);

    // ---
};
