#include "platform/KeptFile.h"

#include "platform/DiskSync.h"
#include "platform/PlatformLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qint64 kCopyPiece = 1024 * 1024;

const QString kSetAsideInfix = QStringLiteral(".refused-");
const QString kSetAsideStamp = QStringLiteral("yyyyMMdd-HHmmss-zzz");

// The order of a set-aside name's suffix ("<stamp>" or "<stamp>-<n>" for the n-th file set aside
// within one millisecond): by the stamp, then by n, the plain stamp being the first.
std::pair<QString, qlonglong> setAsideOrder(const QString& suffix)
{
    const QString stamp = suffix.left(kSetAsideStamp.size());
    bool ok = false;
    const qlonglong n = suffix.mid(kSetAsideStamp.size() + 1).toLongLong(&ok);
    return {stamp, ok ? n : 1};
}

// Writes all of data. A short count is not an error to Qt: the next write of the rest then
// meets the error itself (a full disk), so its text is the one reported.
bool writeAll(QFileDevice& file, const QByteArray& data, QString* why)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            *why = QStringLiteral("%1 of %2 bytes written: %3").arg(done).arg(data.size()).arg(file.errorString());
            return false;
        }
        done += n;
    }
    return true;
}

using Fill = std::function<bool(QFileDevice&, QString*)>;

// Everything fill wrote reached Qt's file and its buffer was flushed without an error.
bool filledWhole(QFileDevice& file, const Fill& fill, QString* why)
{
    if (!fill(file, why))
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return false;
    }
    return true;
}

// Default: a QSaveFile, which takes the target's place only when fill, the flush of Qt's buffer
// and the commit all succeed (commit() flushes by itself, but answers true when that flush
// failed). A file that was there keeps its permissions.
bool saveAndCommit(const QString& path, const Fill& fill, QString* why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *why = file.errorString();
        return false;
    }
    if (!filledWhole(file, fill, why))
        return false; // never committed: the temporary file goes with file
    if (!file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

// OwnerOnly: QSaveFile creates a new file with the ordinary mode (readable by others under the
// usual umask) and could only narrow it afterwards; where the system has no unnamed temporary
// files, another user could open the file by its name in between and read what comes later. A
// QTemporaryFile is created with the owner-only mode from the start; it takes the target's place
// by rename once every byte is written, or goes when anything fails. Nothing waits for the disk
// here (QSaveFile's commit does).
bool writeOwnerOnly(const QString& path, const Fill& fill, QString* why)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        *why = file.errorString();
        return false;
    }
    if (!filledWhole(file, fill, why))
        return false;
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *why = QStringLiteral("not renamed into place: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    file.setAutoRemove(false); // it is the target now
    return true;
}

using Replace = bool (*)(const QString&, const Fill&, QString*);

bool replaceWhole(const QString& path, Replace replace, QString* error, const Fill& fill)
{
    QString why;
    if (replace(path, fill, &why))
        return true;
    qCWarning(lcPlatform, "%s not written, the old file stays: %s", qPrintable(path), qPrintable(why));
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

// Whether the path holds a regular file as stat() tells; NoFile with a log line when it does not.
KeptFile::Found kindOf(const QString& path, const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return KeptFile::Found::File;
    qCWarning(lcPlatform, "kept file %s not read: it is no regular file", qPrintable(path));
    return KeptFile::Found::NoFile;
}

// Nothing, with a log line unless the path is just missing.
KeptFile::Found notOpened(const QString& path, const char* step)
{
    if (errno != ENOENT && errno != ENOTDIR)
        qCWarning(lcPlatform, "kept file %s not read: %s: %s", qPrintable(path), step, std::strerror(errno));
    return KeptFile::Found::Nothing;
}

Replace replaceFor(KeptFile::Access access)
{
    return access == KeptFile::Access::OwnerOnly ? writeOwnerOnly : saveAndCommit;
}

Fill allOf(const QByteArray& data)
{
    return [&data](QFileDevice& file, QString* why) { return writeAll(file, data, why); };
}

} // namespace

bool KeptFile::write(const QString& path, const QByteArray& data, QString* error, Access access)
{
    return replaceWhole(path, replaceFor(access), error, allOf(data));
}

bool KeptFile::writeUnsynced(const QString& path, const QByteArray& data, QString* error)
{
    return replaceWhole(path, writeOwnerOnly, error, allOf(data));
}

bool KeptFile::copy(const QString& from, const QString& to, QString* error, Access access)
{
    QFile source;
    return replaceWhole(to, replaceFor(access), error, [&](QFileDevice& file, QString* why) {
        if (openRegular(from, source) != Found::File) {
            *why = QStringLiteral("%1 not read: it is missing or no regular file").arg(from);
            return false;
        }
        while (!source.atEnd()) {
            const QByteArray piece = source.read(kCopyPiece);
            if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
                *why = QStringLiteral("%1 not read: %2").arg(from, source.errorString());
                return false;
            }
            if (!writeAll(file, piece, why))
                return false;
        }
        return true;
    });
}

QString KeptFile::setAside(const QString& path, const QString& reason)
{
    // A name of its own, numbered when that time's name is taken: a rename onto it would fail and
    // leave the refused file where the next save overwrites it.
    const QString stamp = path + kSetAsideInfix + QDateTime::currentDateTimeUtc().toString(kSetAsideStamp);
    QString aside = stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside)) {
        qCWarning(lcPlatform, "%s refused, could not be set aside: %s", qPrintable(path), qPrintable(reason));
        return QString();
    }
    qCWarning(lcPlatform, "%s refused and kept as %s: %s", qPrintable(path), qPrintable(aside), qPrintable(reason));
    return aside;
}

QString KeptFile::stage(const QString& path, const QByteArray& data, QString* error, Access access)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    QString why;
    // The temporary file is created owner-only; a file open to others gets the permissions the
    // one it replaces has (or those a new file would get), as QSaveFile gives them.
    const QFileDevice::Permissions open = QFile::exists(path)
        ? QFile::permissions(path)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!file.open())
        why = file.errorString();
    else if (filledWhole(file, allOf(data), &why) && access == Access::Default && !file.setPermissions(open))
        why = QStringLiteral("permissions not set: %1").arg(file.errorString());
    if (why.isEmpty()) {
        file.setAutoRemove(false); // the committer's now
        return file.fileName();
    }
    qCWarning(lcPlatform, "%s not written, the old file stays: %s", qPrintable(path), qPrintable(why));
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return QString();
}

bool KeptFile::commitStaged(const QString& staged, const QString& path, bool sync)
{
    QString why;
    if (sync && !DiskSync::file(staged))
        why = QStringLiteral("it did not reach the disk");
    else if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0)
        why = QStringLiteral("not renamed into place: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (why.isEmpty())
        return true;
    qCWarning(lcPlatform, "%s not written, the old file stays: %s", qPrintable(path), qPrintable(why));
    dropStaged(staged);
    return false;
}

void KeptFile::dropStaged(const QString& staged)
{
    if (!QFile::remove(staged) && QFile::exists(staged))
        qCWarning(lcPlatform, "%s staged and replaced, could not be removed", qPrintable(staged));
}

KeptFile::Found KeptFile::openRegular(const QString& path, QFile& file)
{
    if (path.isEmpty())
        return Found::Nothing;
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0)
        return notOpened(path, "its kind is not told");
    if (kindOf(path, before) != Found::File)
        return Found::NoFile;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return notOpened(path, "not opened");
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const Found found = notOpened(path, "its kind is not told");
        ::close(fd);
        return found;
    }
    if (kindOf(path, opened) != Found::File) {
        ::close(fd);
        return Found::NoFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        qCWarning(lcPlatform, "kept file %s not read: %s", qPrintable(path), qPrintable(file.errorString()));
        return Found::Nothing;
    }
    return Found::File;
}

QByteArray KeptFile::readRegular(const QString& path, qint64 maxBytes, Found* found)
{
    QFile file;
    const Found kind = openRegular(path, file);
    if (found)
        *found = kind;
    if (kind != Found::File)
        return {};
    const qint64 size = file.size();
    if (size > maxBytes) {
        qCWarning(lcPlatform, "kept file %s not read: %lld bytes, more than %lld", qPrintable(path), size, maxBytes);
        return {};
    }
    QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        qCWarning(lcPlatform, "kept file %s not read whole: %s", qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

int KeptFile::keepLatestSetAside(const QString& path)
{
    const QFileInfo file(path);
    const QString prefix = file.fileName() + kSetAsideInfix;
    QDir folder = file.dir();
    QStringList aside = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    if (aside.size() < 2)
        return 0;
    std::sort(aside.begin(), aside.end(), [&](const QString& a, const QString& b) {
        return setAsideOrder(a.mid(prefix.size())) < setAsideOrder(b.mid(prefix.size()));
    });
    aside.removeLast();
    int removed = 0;
    for (const QString& name : aside) {
        if (folder.remove(name))
            ++removed;
        else
            qCWarning(lcPlatform, "%s set aside earlier, could not be removed", qPrintable(folder.filePath(name)));
    }
    if (removed > 0)
        qCInfo(lcPlatform, "%d earlier copies of %s set aside were removed", removed, qPrintable(path));
    return removed;
}

} // namespace platform
