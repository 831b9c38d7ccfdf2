/*
 * Keeps the application's files in a fixed set of folders and reads, writes, copies and deletes
 * them there. InitPath has to run first, as it fills the shared path record; until then the
 * folders in it are null and writes to them fail. Banner paths are instead built from the home
 * folder on each call. Two joiners make a path from folder and name, one checking the name and one
 * taking it as it is; the read, write and existence helpers treat the null path they may give as a
 * missing file or a failure.
 */
#include "foundation/fileengine.h"

#include "foundation/FoundationLog.h"
#include "foundation/PictureDecoder.h"

#include "foundation/MXCommonTools.h"
#include "platform/AppHome.h"
#include "platform/FileName.h"
#include "platform/KeptFile.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {

struct KeptPaths {
    QString documents;
    QString temp;
    QString libraryCaches;
    QString lyric;
    QString image;
    QString netResource;
    QString config;
};

// Guards both g_paths and g_curSkinName. It is not recursive, so nothing that locks it again may
// be called while it is held.
QMutex g_mutex;
KeptPaths g_paths;
std::function<QString()> g_curSkinName;

// The banner folder is left alone until it holds 30 entries or more, hidden ones included.
constexpr int kBannerKeepLimit = 29;
const QString kBannerFolder = QStringLiteral("/Documents/Caches/mxBannerImage");
const QString kImageFolder = QStringLiteral("/Documents/Caches/mxImage");
const QString kFinderFile = QStringLiteral(".DS_Store");

// Hands out a copy made under the lock, so callers work on a consistent set of paths without
// holding the mutex.
KeptPaths kept()
{
    QMutexLocker lock(&g_mutex);
    return g_paths;
}

// The path of a name given from outside, null when the folder is unknown or the name unsafe.
QString fileIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || !platform::FileName::isPlain(name))
        return {};
    return folder + u'/' + name;
}

// The path of a name that the application chose itself, null when the folder is unknown.
QString ownFileIn(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

// The new contents appear whole or not at all; a failed write leaves no partial file.
bool writeAtomically(const QString& path, const QByteArray& data)
{
    if (path.isEmpty())
        return false;
    return platform::KeptFile::write(path, data);
}

// The contents of a kept file, null when there is none, when it is no regular file or larger than
// a settings file may be; an empty file gives empty, non-null data.
QByteArray readFile(const QString& path)
{
    return path.isEmpty() ? QByteArray() : platform::KeptFile::readRegular(path, platform::PropertyList::kMaxSettingsBytes);
}

// A kept picture's bytes, only from a regular file and no more than a picture may hold: what
// else stands at its path (a FIFO a writer keeps there) is neither opened nor waited on.
QByteArray readPicture(const QString& path)
{
    return path.isEmpty() ? QByteArray() : platform::KeptFile::readRegular(path, PictureDecoder::kMaxBytes);
}

bool exists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

QStringList entriesOf(const QString& folder)
{
    // Hidden and System bring in dot files and special files such as FIFOs, so a folder that holds
    // only those does not count as empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString bannerFile(const QString& name) { return fileIn(platform::AppHome::path() + kBannerFolder, name); }

// Lower-casing makes kept image names independent of case: "Ab.PNG" and "ab.png" mean one file,
// and a later write replaces the earlier.
QString lowerImageFile(const QString& name) { return fileIn(kept().image, name.toLower()); }

void createIfMissing(const QString& path)
{
    if (!QFileInfo(path).isDir())
        fileengine::CreateDir(path);
}

bool copyItem(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    // isDir follows links, so a link to a folder answers true as well. Testing isSymLink keeps the
    // recursion from leaving the source tree or running round a loop of links.
    if (!info.isDir() || info.isSymLink())
        return QFile::copy(source, target);
    // The folder has to exist before its entries can be copied into it; mkdir also fails when
    // something already stands at the target.
    if (!QDir().mkdir(target))
        return false;
    for (const QString& entry : entriesOf(source)) {
        // The first failure ends the whole copy, and what was copied before it stays at the
        // target.
        if (!copyItem(source + u'/' + entry, target + u'/' + entry))
            return false;
    }
    return true;
}

} // namespace

void fileengine::InitPath()
{
    KeptPaths paths;
    paths.documents = platform::AppHome::documentsPath();
    paths.temp = platform::AppHome::tmpPath();
    paths.libraryCaches = platform::AppHome::cachesPath();
    MXCommonTools::addSkipBackupAttributeToItemAtPath(paths.temp);
    MXCommonTools::addSkipBackupAttributeToItemAtPath(paths.libraryCaches);

    const QString caches = paths.documents + QStringLiteral("/Caches");
    paths.lyric = caches + QStringLiteral("/mxLyric");
    paths.image = caches + QStringLiteral("/mxImage");
    paths.netResource = paths.libraryCaches + QStringLiteral("/mxNetResource");
    paths.config = paths.libraryCaches + QStringLiteral("/mxConfig");
    {
        // The record is completed in a local variable and published in one assignment, so a reader
        // sees either the old set or the whole new one. The lock is released before any folder is
        // made.
        QMutexLocker lock(&g_mutex);
        g_paths = paths;
    }

    // Folders are made one level at a time: lyrics and images only succeed on their second
    // attempt, once "Documents/Caches" exists.
    for (const QString& dir : {paths.lyric, paths.image, paths.netResource, paths.config, caches, paths.lyric,
                               paths.image, caches + QStringLiteral("/mxBannerImage")})
        CreateDir(dir);
}

QString fileengine::GetDocumentPath() { return kept().documents; }
QString fileengine::configPath() { return kept().documents; }
QString fileengine::tempDirPath() { return kept().temp; }
QString fileengine::libraryCachesPath() { return kept().libraryCaches; }
QString fileengine::lyricPath() { return kept().lyric; }
QString fileengine::imagePath() { return kept().image; }
QString fileengine::netResourcePath() { return kept().netResource; }

// Creates the folder on demand, since InitPath does not make it. An unknown documents folder gives
// null and touches nothing on disk.
QString fileengine::getSkinImagePath()
{
    const QString path = ownFileIn(kept().documents, QStringLiteral("SkinImage"));
    if (!path.isEmpty())
        createIfMissing(path);
    return path;
}

QString fileengine::curSkinName()
{
    std::function<QString()> source;
    {
        QMutexLocker lock(&g_mutex);
        // The callback is copied under the lock and called after its release, because it may
        // itself call into this class, and locking g_mutex twice on one thread would deadlock.
        source = g_curSkinName;
    }
    return source ? source() : QString();
}

QString fileengine::getCurSkinPath()
{
    const QString name = curSkinName();
    if (name.isNull())
        return {};
    if (!platform::FileName::isPlain(name))
        return {};
    // getSkinImagePath creates the parent folder on the way, which the one-level mkdir in
    // CreateDir needs before it can make the skin's own folder.
    const QString path = fileIn(getSkinImagePath(), name);
    if (!path.isEmpty())
        createIfMissing(path);
    return path;
}

void fileengine::setCurSkinNameSource(std::function<QString()> source)
{
    QMutexLocker lock(&g_mutex);
    g_curSkinName = std::move(source);
}

void fileengine::CreateDir(const QString& path)
{
    // Makes one level only, and the result is not looked at: an existing folder is left as it is,
    // and a missing parent means nothing is created. The attribute call below runs in each case.
    QDir().mkdir(path);
    MXCommonTools::addSkipBackupAttributeToItemAtPath(path);
}

bool fileengine::isFileExistByFullPath(const QString& path) { return exists(path); }

bool fileengine::DeleteFileAtPath(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and answers false for a dangling one, so isSymLink is asked too and
    // such a link can still be deleted.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return false;
    // Only a real folder is removed with its contents; a link to a folder goes as a link, and what
    // it points to stays.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool fileengine::DeleteKeptFileAtPath(const QString& path)
{
    const QFileInfo info(path);
    // Refuses the folders that DeleteFileAtPath would remove with all they hold, so a stray folder
    // among lyrics or banners survives a rewrite or a clean-up.
    if (info.isDir() && !info.isSymLink()) {
        qCWarning(lcFoundation) << "a folder stands where a kept file belongs; left as it is:" << path;
        return false;
    }
    return !path.isEmpty() && QFile::remove(path);
}

bool fileengine::CopyTo(const QString& source, const QString& target)
{
    const QFileInfo targetInfo(target);
    // A target that is already there, even as a dangling link, is refused, so a copy does not
    // overwrite or merge.
    if (!exists(source) || target.isEmpty() || targetInfo.exists() || targetInfo.isSymLink())
        return false;
    return copyItem(source, target);
}

bool fileengine::WriteFileForData(const QByteArray& data, const QString& name)
{
    return writeAtomically(ownFileIn(kept().documents, name), data);
}

QByteArray fileengine::ReadFileForData(const QString& name) { return readFile(ownFileIn(kept().documents, name)); }

void fileengine::WriteArrayFileForText(const QVariantList& list, const QString& name)
{
    const QString path = ownFileIn(kept().documents, name);
    if (!path.isEmpty())
        platform::PropertyList::write(path, list);
}

std::optional<QVariantList> fileengine::ReadArrayFileForText(const QString& name)
{
    const QString path = ownFileIn(kept().documents, name);
    if (path.isEmpty())
        return std::nullopt;
    const QVariant value = platform::PropertyList::read(path);
    // A value of another type gives nullopt, while a stored empty list comes back as an empty
    // list, so callers can tell the two apart.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

bool fileengine::IsFileExist(const QString& name) { return exists(get_filename(name)); }

// Asks AppHome directly instead of reading the kept record, so this method and IsFileExist do not
// depend on InitPath.
QString fileengine::get_filename(const QString& name) { return platform::AppHome::documentsPath() + u'/' + name; }

int fileengine::IsDirEmpty(const QString& path, QStringList* files)
{
    // The result is the number of entries, so 0 means empty; a path that is no folder gives 0 as
    // well.
    const QStringList entries = QFileInfo(path).isDir() ? entriesOf(path) : QStringList();
    if (files)
        *files = entries;
    return int(entries.size());
}

bool fileengine::EnumArchiveFileToObjs(const QString& path, QVariantList* objects)
{
    QStringList entries;
    // On this early return the caller's list keeps its old contents. The skipped Finder file still
    // counts as an entry here, so a folder holding nothing else gives true with an empty list.
    if (IsDirEmpty(path, &entries) == 0)
        return false;
    if (objects) {
        objects->clear();
        for (const QString& entry : entries) {
            if (entry == kFinderFile)
                continue;
            const QVariant object = platform::PropertyList::read(path + u'/' + entry);
            // An invalid value is left out without failing the call, so the list can be shorter
            // than the folder's entry count.
            if (object.isValid())
                objects->append(object);
        }
    }
    return true;
}

bool fileengine::writeFileToLyricPath(const QByteArray& data, const QString& name)
{
    const QString path = fileIn(kept().lyric, name);
    if (exists(path))
        DeleteKeptFileAtPath(path);
    return writeAtomically(path, data);
}

QByteArray fileengine::readDataFromLyricPath(const QString& name) { return readFile(fileIn(kept().lyric, name)); }

void fileengine::writeFileToImagePath(const QByteArray& data, const QString& name)
{
    writeAtomically(lowerImageFile(name), data);
}

void fileengine::writeFileToMxImagePath(const QByteArray& data, const QString& name)
{
    writeFileToImagePath(data, name);
}

bool fileengine::isMxImageFileExist(const QString& name) { return exists(lowerImageFile(name)); }

QString fileengine::pathFromImagePath(const QString& name)
{
    // The lower-case name is the form the image writers use, so it is tried first; the name as
    // given, under the home folder, then finds files stored with capitals. When neither exists the
    // result is empty but not null, which readPicture turns into null data.
    const QString lower = lowerImageFile(name);
    if (exists(lower))
        return lower;
    const QString asGiven = fileIn(platform::AppHome::path() + kImageFolder, name);
    return exists(asGiven) ? asGiven : QStringLiteral("");
}

QByteArray fileengine::readDataFromImagePath(const QString& name) { return readPicture(pathFromImagePath(name)); }

QByteArray fileengine::readDataFromMxImagePath(const QString& name) { return readDataFromImagePath(name); }

void fileengine::writeFileToBannerImagePath(const QByteArray& data, const QString& name)
{
    writeAtomically(bannerFile(name), data);
}

QByteArray fileengine::readDataFromBannerImagePath(const QString& name) { return readPicture(bannerFile(name)); }

QString fileengine::pathFromBannerImagePath(const QString& name)
{
    const QString path = bannerFile(name);
    return exists(path) ? path : QStringLiteral("");
}

bool fileengine::isBannerFileExist(const QString& name) { return exists(bannerFile(name)); }

void fileengine::removeOutdateBannerimages(const QStringList& current)
{
    const QString folder = platform::AppHome::path() + kBannerFolder;
    const QStringList entries = entriesOf(folder);
    // The limit decides only whether to clean up, not how many files stay: with 35 files of which
    // 10 are in current, 10 remain. Names are compared exactly, capitals included.
    if (entries.size() <= kBannerKeepLimit)
        return;
    for (const QString& entry : entries) {
        if (!current.contains(entry))
            DeleteKeptFileAtPath(folder + u'/' + entry);
    }
}

void fileengine::writeFileToNetResourcePath(const QByteArray& data, const QString& name)
{
    writeAtomically(fileIn(kept().netResource, name), data);
}

QByteArray fileengine::readDataFromNetResourcePath(const QString& name)
{
    // Goes through the settings reader, so the PropertyList size cap applies here and not the
    // picture cap used for images and banners.
    return readFile(fileIn(kept().netResource, name));
}
