#include "platform/KeptFile.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QSaveFile>

#include <functional>

namespace platform {

namespace {

constexpr qint64 kCopyPiece = 1024 * 1024;

// Writes all of data. A short count is not an error to Qt: the next write of the rest then
// meets the error itself (a full disk), so its text is the one reported.
bool writeAll(QSaveFile& file, const QByteArray& data, QString* why)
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

using Fill = std::function<bool(QSaveFile&, QString*)>;

// fill writes the contents into the open temporary file; it takes the target's place only when
// fill, the flush of Qt's buffer and the commit all succeed. commit() flushes by itself, but
// answers true when that flush failed.
bool fillAndCommit(QSaveFile& file, KeptFile::Access access, const Fill& fill, QString* why)
{
    if (!file.open(QIODevice::WriteOnly)
        || (access == KeptFile::Access::OwnerOnly
            && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))) {
        *why = file.errorString();
        return false;
    }
    if (!fill(file, why))
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

bool replaceWhole(const QString& path, KeptFile::Access access, QString* error, const Fill& fill)
{
    QSaveFile file(path);
    QString why;
    if (fillAndCommit(file, access, fill, &why))
        return true;
    // Never committed: the temporary file goes with file, and the target stays as it was.
    qCWarning(lcPlatform, "%s not written, the old file stays: %s", qPrintable(path), qPrintable(why));
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

} // namespace

bool KeptFile::write(const QString& path, const QByteArray& data, QString* error, Access access)
{
    return replaceWhole(path, access, error, [&](QSaveFile& file, QString* why) { return writeAll(file, data, why); });
}

bool KeptFile::copy(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    return replaceWhole(to, Access::Default, error, [&](QSaveFile& file, QString* why) {
        if (!source.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("%1 not read: %2").arg(from, source.errorString());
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

} // namespace platform
