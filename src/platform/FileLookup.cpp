#include "platform/FileLookup.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
// A folder that is not there (or is no folder) holds no file.
constexpr int kNoFolder = -1;
// A folder that could not be opened for another reason: its files are looked up one by one.
constexpr int kUnopened = -2;

int openFolder(const QString& path, int flags)
{
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}
} // namespace

FileLookup::~FileLookup()
{
    for (const Folder& folder : std::as_const(m_folders)) {
        if (folder.fd >= 0)
            ::close(folder.fd);
    }
}

FileLookup::Folder& FileLookup::folder(const QString& path)
{
    const auto known = m_folders.find(path);
    if (known != m_folders.end())
        return *known;
    Folder folder;
    folder.fd = openFolder(path, O_PATH);
    if (folder.fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        folder.fd = kNoFolder;
    } else if (folder.fd < 0) {
        qCWarning(lcPlatform, "%s not opened to look up its files: %s", qPrintable(path), std::strerror(errno));
        folder.fd = kUnopened;
    }
    return *m_folders.insert(path, folder);
}

void FileLookup::readEntries(const QString& path, Folder& folder)
{
    // A folder that cannot be read has its files looked up one by one, as before.
    folder.reading = Folder::Reading::Failed;
    const int fd = openFolder(path, O_RDONLY);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        qCWarning(lcPlatform, "%s not read to look up its files: %s", qPrintable(path), std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
        folder.entries.insert(QByteArray(entry->d_name), entry->d_type);
    if (errno != 0) {
        qCWarning(lcPlatform, "%s not read whole to look up its files: %s", qPrintable(path), std::strerror(errno));
        folder.entries.clear();
    } else {
        folder.reading = Folder::Reading::Read;
    }
    ::closedir(dir);
}

bool FileLookup::exists(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Only an absolute path with a file name is looked up in its folder; anything else (a
    // relative path, a folder's own path ending in "/") as Qt looks it up.
    if (!path.startsWith(u'/') || slash == path.size() - 1)
        return QFileInfo::exists(path);
    const QString folderPath = slash == 0 ? QStringLiteral("/") : path.left(slash);
    Folder& in = folder(folderPath);
    if (in.fd == kUnopened)
        return QFileInfo::exists(path);
    if (in.fd == kNoFolder)
        return false;
    const QByteArray name = QFile::encodeName(path.mid(slash + 1));
    if (in.reading == Folder::Reading::NotYet && ++in.asked >= kReadFolderAfter)
        readEntries(folderPath, in);
    if (in.reading == Folder::Reading::Read) {
        const auto entry = in.entries.constFind(name);
        if (entry == in.entries.cend())
            return false;
        // A link may lead nowhere, and some file systems do not tell the type: those are asked.
        if (*entry != DT_LNK && *entry != DT_UNKNOWN)
            return true;
    }
    return ::faccessat(in.fd, name.constData(), F_OK, 0) == 0;
}

} // namespace platform
