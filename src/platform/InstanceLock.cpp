#include "platform/InstanceLock.h"

#include "platform/AppHome.h"
#include "platform/PlatformLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The refusal of a second instance, naming the process that holds the lock.
QString heldBy(const QString& home, QLockFile& file)
{
    qint64 pid = 0;
    QString host, app;
    file.getLockInfo(&pid, &host, &app);
    const QString message = QStringLiteral("mubixHD is already running with the home %1 (process %2); "
                                           "only one instance may use a home at a time.")
                                .arg(home)
                                .arg(pid);
    qWarning("%s", qPrintable(message));
    return message;
}

// A lock of a process of this machine that has ended, which QLockFile found stale but could not
// remove (the home takes no writes any more).
bool leftByAnEndedProcess(QLockFile& file)
{
    qint64 pid = 0;
    QString host, app;
    if (!file.getLockInfo(&pid, &host, &app) || pid <= 0 || host != QSysInfo::machineHostName())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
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

InstanceLock::~InstanceLock() = default;

void InstanceLock::release()
{
    m_file.reset();
    m_inHome = false;
}

QString InstanceLock::lockFile() const { return m_file && m_file->isLocked() ? m_file->fileName() : QString(); }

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
    m_file = std::make_unique<QLockFile>(path);
    // A running holder never gives up the lock, so it is never stale by age, only by death.
    m_file->setStaleLockTime(0);
    if (m_file->tryLock(0))
        return Outcome::Locked;
    const QLockFile::LockError error = m_file->error();
    if (error == QLockFile::LockFailedError && leftByAnEndedProcess(*m_file)) {
        m_file.reset();
        qCWarning(lcPlatform, "InstanceLock: the lock file %s of a process that ended cannot be removed", qPrintable(path));
        return Outcome::CannotWrite;
    }
    if (error == QLockFile::LockFailedError) {
        m_message = heldBy(m_home, *m_file);
        m_file.reset();
        return Outcome::HeldByAnother;
    }
    m_file.reset();
    qCWarning(lcPlatform, "InstanceLock: the lock file %s cannot be written (error %d)", qPrintable(path), int(error));
    return Outcome::CannotWrite;
}

bool InstanceLock::heldInRuntimeFolder()
{
    const QString path = runtimeLockPath(m_home, m_lockFolder);
    if (!isOwnFolder(m_lockFolder) || !QFileInfo::exists(path))
        return false;
    QLockFile other(path);
    other.setStaleLockTime(0);
    if (other.tryLock(0))
        return false; // left by an instance that died; unlocking removes it
    if (other.error() != QLockFile::LockFailedError)
        return false;
    m_message = heldBy(m_home, other);
    return true;
}

bool InstanceLock::tryLock()
{
    if (m_file && m_file->isLocked())
        return true;
    m_message.clear();
    m_inHome = false;
    if (QDir().mkpath(m_home)) {
        switch (lockAt(m_home + QLatin1Char('/') + QLatin1String(kFileName))) {
        case Outcome::Locked:
            if (heldInRuntimeFolder()) {
                m_file.reset();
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
                  qPrintable(m_file->fileName()));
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
