#pragma once

#include "library/SongInfo.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Class-level utilities of the application, grouped by the area they serve. Each group is
// implemented in its own source file (MXCommonTools*.cpp).
class MXCommonTools {
public:
    MXCommonTools() = delete;

    // --- Hash comparison (MXCommonToolsHash.cpp) --------------------------------------------

    // True when both values are non-null texts that are equal ignoring case. A missing hash
    // (invalid value or null text) equals nothing, not even another missing one.
    static bool isHashEqual(const QVariant& hash, const QVariant& other);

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

    // --- Colours and fonts (MXCommonToolsColor.cpp) -------------------------------------------
    // Hexadecimal colour texts as UIColorColorEx reads them; no colour is an invalid QColor.

    // The colour of the text with alpha 1.
    static QColor colorWithHexString(const QString& text);
    // The same colour with the alpha clamped to 0 to 1.
    static QColor colorWithHexString(const QString& text, qreal alpha);

    // The current skin's number: 1 for "经典蓝色", 2 for "优雅粉色", 3 for any other skin or when
    // no skin is current. Read anew on every call.
    static int getCurrentSkin();
    // The current skin's colour texts of lyric text already sung and not yet sung; null when
    // no skin is current.
    static QString lyricFrontColorFromSkin();
    static QString lyricBackColorFromSkin();

    // ---

    // --- DES ciphers and Base64 (MXCommonToolsCipher.cpp) ------------------------------------
    // DES-CBC with PKCS#7 padding. Keys and IVs come from CipherKeys. Hexadecimal output is
    // upper case; hexadecimal input takes either case and counts any other character as 0.
    // A failure gives a null QString / QByteArray.

    // "crypt=" and the hexadecimal cipher text of the UTF-8 bytes, under the user-info key.
    static QByteArray userInfoEncrypt(const QString& text);
    // The same hexadecimal cipher text without the prefix.
    static QByteArray userInfoEncryptNew(const QString& text);
    // The text of hexadecimal cipher text under the user-info key.
    static QString userInfoDecrypt(const QByteArray& hexData);

    // Image addresses of the catalogue, under the image-URL key.
    static QString fullImageURLDecrypt(const QString& hexText);
    static QString fullImageURLEncrypt(const QString& text);

    // Generic string cipher under the image-URL key; `key` is not used. Context 0 encrypts to
    // Base64 text (null on failure); context 1 decrypts Base64 text (empty when nothing
    // decrypts, null when the plain bytes are not UTF-8); other contexts give null.
    static QString doCipher(const QString& text, const QString& key, int context);
    static QString encryptStr(const QString& text);
    static QString decryptStr(const QString& text);

    // DES-CBC under caller-given material: `keySize` must be 8 and `key` hold at least that;
    // `vector` is 8 bytes, or empty for a zero IV.
    static QString desEncrypt(const QString& text, const QByteArray& key, int keySize,
                              const QByteArray& vector);
    static QString desDecrypt(const QByteArray& hexData, const QByteArray& key, int keySize,
                              const QByteArray& vector);

    // 0-9 for "0"-"9", 10-15 for "A"-"F" and "a"-"f", 0 for anything else.
    static int numberValueForHex(QChar c);

    // RFC 4648 Base64 with "=" padding and no line breaks; null for no bytes.
    static QString encodeBase64WithData(const QByteArray& data);
    static QString encodeBase64WithString(const QString& text);
    // Skips tab, line feed, form feed, carriage return and space; stops at "=". Null for any
    // other character outside the alphabet, or "=" after a single character of a group.
    static QByteArray decodeBase64WithString(const QString& text);

    // ---
};
