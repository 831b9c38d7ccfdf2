#pragma once

#include "library/SongInfo.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Class-level utilities of the application, grouped by the area they serve. Each group is
// implemented in its own source file (MXCommonTools*.cpp).
class MXCommonTools {
public:
    MXCommonTools() = delete;

    // --- Hash comparison (MXCommonTools.cpp) ------------------------------------------------

    // ---

    // --- Backup exclusion of files and folders (MXCommonToolsBackup.cpp) --------------------

    // Marks a file or folder to be left out of backups, the way the device's system version
    // calls for: "5.0..." sets the attribute "com.apple.MobileBackup" to the byte 1; "5.", "6."
    // and "7." set the exclusion flag, which on Linux is the common attribute
    // "user.xdg.robots.backup" = "false"; any other version does nothing. Both attributes live
    // in the "user." namespace. True when the mark was set.
    static bool addSkipBackupAttributeToItemAtPath(const QString& path);
    // The same for a file URL; false for any other URL.
    static bool addSkipBackupAttributeToItemAtURL(const QUrl& url);

    // ---

    // --- Letter-index sorting (MXCommonToolsSort.cpp) ----------------------------------------

    // Songs in sections "A" to "Z" and "#" for a list with an index bar.
    struct SongSections {
        QList<SongInfoPtr> songs;
        // Section name -> position of its first song in songs, as decimal text ("%d"); every
        // one of the 27 sections is present. Empty when the key builds no sections.
        QMap<QString, QString> sectionStarts;
    };

    // Key "musictitle": the songs sorted by title (plain code-unit order) and grouped by the
    // initial of the title, each song's PYFirstLetter set to its section; songs without a
    // title are left out. Any other key: the songs sorted by that key, descending, no sections
    // (in the order given when the record has no such key).
    static SongSections sortArrayAndForIndex(const QList<SongInfoPtr>& songs, const QString& key);

    // Older forms, grouped over "AaBb...Zz#" (letters keep their case) and without an index.
    // The records are sorted by the key's value and grouped by its initial: names starting with
    // a Latin letter first, then the others. Keys name the song's fields ("musictitle",
    // "PYFirstLetter", "fileExt", "bitrate"); under a key the record lacks, every record falls
    // under "#" in the order given.
    static QList<SongInfoPtr> sortEditLocalListArray(const QList<SongInfoPtr>& records,
                                                     const QString& key);
    static QList<SongInfoPtr> sortEditListArray(const QList<SongInfoPtr>& records,
                                                const QString& key);
    static QList<SongInfoPtr> sortArray(const QList<SongInfoPtr>& songs, const QString& key);
    // Texts sorted by code unit, then grouped.
    static QStringList sortStringArrayWithOnlyABC(const QStringList& texts);
    // Texts grouped in the order given.
    static QStringList sortStringArray(const QStringList& texts);

    // ---

    // --- DES ciphers and Base64 (MXCommonToolsCipher.cpp) ------------------------------------

    // ---
};
