#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Where the application keeps its files under its home folder, and small file operations for
// each folder. InitPath computes the kept paths and creates the folders at start-up; until it
// has run those paths are null and the operations on their folders do nothing (reads give null).
// Every folder made here is excluded from backups.
//
// Names given to the per-folder operations come from service replies: a name that is empty,
// ".", "..", or holds "/" would reach outside its folder and is refused (writes do nothing,
// reads give null, look-ups false or the empty text).
//
// Absent results: a null QByteArray for data, std::nullopt for a list, a null QString for a
// path (the empty text for pathFromImagePath, as callers test for it).
class fileengine {
public:
    fileengine() = delete;

    // Computes the kept paths from the application home and creates the folders. Runs once at
    // start-up; running it again (tests with a new home) recomputes them.
    static void InitPath();

    static QString GetDocumentPath();
    static QString configPath(); // the documents folder
    static QString tempDirPath();
    static QString libraryCachesPath();
    static QString lyricPath();
    static QString imagePath();
    static QString netResourcePath();
    // "Documents/SkinImage", created if needed.
    static QString getSkinImagePath();
    // The current skin's image folder, created if needed; null while there is no current skin.
    static QString getCurSkinPath();
    // The skin store answers the current skin's name (null when none); nothing is installed at
    // first, so there is no current skin.
    static void setCurSkinNameSource(std::function<QString()> source);
    // The current skin's name from that source; null when none.
    static QString curSkinName();

    // Creates the folder (its parent must exist) and excludes it from backups; failures are ignored.
    static void CreateDir(const QString& path);
    static bool isFileExistByFullPath(const QString& path);
    // Removes a file, or a folder with its contents.
    static bool DeleteFileAtPath(const QString& path);
    // Removes what stands at the path of a file the application keeps in one of its folders (a
    // lyric, a banner), unless it is a folder: the application writes only files there, so a
    // folder and what it holds are someone else's and stay (logged). A FIFO, device or link is
    // removed, never opened. True when something was removed.
    static bool DeleteKeptFileAtPath(const QString& path);
    // Copies a file or a folder; fails when the target exists.
    static bool CopyTo(const QString& source, const QString& target);

    // Files in the documents folder, named by the caller. Writes replace the file atomically.
    // False when the file could not be written (it is then left as it was).
    static bool WriteFileForData(const QByteArray& data, const QString& name);
    static QByteArray ReadFileForData(const QString& name);
    static void WriteArrayFileForText(const QVariantList& list, const QString& name);
    static std::optional<QVariantList> ReadArrayFileForText(const QString& name);
    static bool IsFileExist(const QString& name);
    static QString get_filename(const QString& name);

    // The number of entries in the folder, 0 when it cannot be listed; the names into files.
    static int IsDirEmpty(const QString& path, QStringList* files = nullptr);
    // Reads each entry of the folder (but ".DS_Store") as a stored property list into objects,
    // skipping entries that cannot be read. True when the folder held entries.
    static bool EnumArchiveFileToObjs(const QString& path, QVariantList* objects);

    // False when the file could not be written whole; there is then no file of that name.
    static bool writeFileToLyricPath(const QByteArray& data, const QString& name);
    static QByteArray readDataFromLyricPath(const QString& name);

    // Cached images are stored under the name in lower case.
    static void writeFileToImagePath(const QByteArray& data, const QString& name);
    static void writeFileToMxImagePath(const QByteArray& data, const QString& name);
    static bool isMxImageFileExist(const QString& name);
    // The lower-case name, else the name as given; the empty text when neither exists.
    static QString pathFromImagePath(const QString& name);
    static QByteArray readDataFromImagePath(const QString& name);
    static QByteArray readDataFromMxImagePath(const QString& name);

    static void writeFileToBannerImagePath(const QByteArray& data, const QString& name);
    static QByteArray readDataFromBannerImagePath(const QString& name);
    // The path of the banner file of that name; the empty text when none exists.
    static QString pathFromBannerImagePath(const QString& name);
    static bool isBannerFileExist(const QString& name);
    // Once the banner folder holds 30 entries or more, deletes those not named in current.
    static void removeOutdateBannerimages(const QStringList& current);

    static void writeFileToNetResourcePath(const QByteArray& data, const QString& name);
    static QByteArray readDataFromNetResourcePath(const QString& name);
};
