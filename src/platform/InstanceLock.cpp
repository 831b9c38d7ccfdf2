#include "platform/InstanceLock.h"

#include "platform/AppHome.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The process whose pid the lock file holds (its first line; 0 when it holds none).
qint64 holderOf(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtoll(text, nullptr, 10) : 0;
}

// The refusal of a second instance, naming the process that holds the lock.
QString heldBy(const QString& home, int fd)
{
    const QString message = QStringLiteral("mubixHD is already running with the home %1 (process %2); "
                                           "only one instance may use a home at a time.")
                                .arg(home)
                                .arg(holderOf(fd));
    qWarning("%s", qPrintable(message));
    return message;
}

// Whether a process holds the lock file at path: one that cannot be opened is held by none.
bool heldByAnother(const QString& path, QString* message, const QString& home)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (held)
        *message = heldBy(home, fd);
    ::close(fd);
    return held;
}

// Whether the folder is one of this user's own: not a link, and owned by the user. A lock in one
// that another user made in a shared folder such as /tmp could be held or removed by that user.
bool isOwnFolder(const QString& folder)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid();
}

// The lock folder, made private to the user when it is not there yet.
bool makeOwnFolder(const QString& folder)
{
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcPlatform, "InstanceLock: the lock folder %s cannot be made (errno %d)", qPrintable(folder), errno);
        return false;
    }
    if (isOwnFolder(folder))
        return true;
    qCWarning(lcPlatform, "InstanceLock: the lock folder %s is not a folder of this user's", qPrintable(folder));
    return false;
}

} // namespace

InstanceLock::InstanceLock(const QString& home, const QString& lockFolder)
    : m_home(home.isEmpty() ? AppHome::path() : home)
    , m_lockFolder(lockFolder.isEmpty() ? InstanceLock::lockFolder() : lockFolder)
{
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release()
{
    // Removed before it is unlocked: a start that opens it meanwhile finds it held and is refused,
    // one that comes after makes a new one.
    if (m_fd >= 0) {
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }
    m_fd = -1;
    m_path.clear();
    m_inHome = false;
}

QString InstanceLock::lockFile() const { return m_fd >= 0 ? m_path : QString(); }

QString InstanceLock::lockFolder()
{
    const QString uid = QString::number(::getuid());
    const QString runtime = QStringLiteral("/run/user/") + uid;
    if (isOwnFolder(runtime))
        return runtime;
    return QStringLiteral("/tmp/mubixHD-") + uid;
}

QString InstanceLock::runtimeLockPath(const QString& home, const QString& folder)
{
    const QByteArray name = QDir::cleanPath(QFileInfo(home).absoluteFilePath()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(16);
    return folder + QStringLiteral("/mubixHD-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

InstanceLock::Outcome InstanceLock::lockAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // The lock is the kernel's lock on the open file, which goes with its holder however that
    // ends: a file left by a process that died is no one's. Its content only names the holder
    // for the refusal, so it is not synced (a sync at every start waited a second for a slow
    // disk on the main thread).
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            const int error = errno;
            // A home that takes no writes any more may still be held by the instance that ran on
            // it before.
            if (heldByAnother(path, &m_message, m_home))
                return Outcome::HeldByAnother;
            qCWarning(lcPlatform, "InstanceLock: the lock file %s cannot be written (errno %d)", name.constData(), error);
            return Outcome::CannotWrite;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                m_message = heldBy(m_home, fd);
            else
                qCWarning(lcPlatform, "InstanceLock: the lock file %s cannot be locked (errno %d)", name.constData(), error);
            ::close(fd);
            return error == EWOULDBLOCK ? Outcome::HeldByAnother : Outcome::CannotWrite;
        }
        // The holder that left may have removed the file between its open and the lock here:
        // the lock then holds a file no other start finds, and the one at the path is taken anew.
        struct stat opened = {}, atPath = {};
        if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &atPath) != 0 || opened.st_ino != atPath.st_ino
            || opened.st_dev != atPath.st_dev) {
            ::close(fd);
            continue;
        }
        const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
            + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size()) {
            qCWarning(lcPlatform, "InstanceLock: the lock file %s cannot be written (errno %d)", name.constData(), errno);
            ::unlink(name.constData());
            ::close(fd);
            return Outcome::CannotWrite;
        }
        m_fd = fd;
        m_path = path;
        return Outcome::Locked;
    }
    qCWarning(lcPlatform, "InstanceLock: the lock file %s keeps being replaced", name.constData());
    return Outcome::CannotWrite;
}

bool InstanceLock::heldInRuntimeFolder()
{
    return isOwnFolder(m_lockFolder) && heldByAnother(runtimeLockPath(m_home, m_lockFolder), &m_message, m_home);
}

bool InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    m_message.clear();
    m_inHome = false;
    if (QDir().mkpath(m_home)) {
        switch (lockAt(m_home + QLatin1Char('/') + QLatin1String(kFileName))) {
        case Outcome::Locked:
            if (heldInRuntimeFolder()) {
                release();
                return false;
            }
            m_inHome = true;
            return true;
        case Outcome::HeldByAnother:
            return false;
        case Outcome::CannotWrite:
            break;
        }
    } else {
        qCWarning(lcPlatform, "InstanceLock: the home folder %s cannot be made", qPrintable(m_home));
    }
    switch (makeOwnFolder(m_lockFolder) ? lockAt(runtimeLockPath(m_home, m_lockFolder)) : Outcome::CannotWrite) {
    case Outcome::Locked:
        qCWarning(lcPlatform, "InstanceLock: the home %s cannot be written; its lock is %s", qPrintable(m_home),
                  qPrintable(m_path));
        return true;
    case Outcome::HeldByAnother:
        return false;
    case Outcome::CannotWrite:
        break;
    }
    qCWarning(lcPlatform, "InstanceLock: no lock file can be written for the home %s; running without one",
              qPrintable(m_home));
    return true;
}

} // namespace platform
