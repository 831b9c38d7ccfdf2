#include "platform/InstanceLock.h"

#include "platform/AppHome.h"

#include <QDir>

namespace platform {

InstanceLock::InstanceLock(const QString& home)
    : m_home(home.isEmpty() ? AppHome::path() : home)
{
}

InstanceLock::~InstanceLock() = default;

void InstanceLock::release() { m_file.reset(); }

bool InstanceLock::tryLock()
{
    if (m_file && m_file->isLocked())
        return true;
    m_message.clear();
    if (!QDir().mkpath(m_home)) {
        m_message = QStringLiteral("Cannot create the home folder %1.").arg(m_home);
        return false;
    }
    m_file = std::make_unique<QLockFile>(m_home + QLatin1Char('/') + QLatin1String(kFileName));
    // A running holder never gives up the lock, so it is never stale by age, only by death.
    m_file->setStaleLockTime(0);
    if (m_file->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host, app;
    switch (m_file->error()) {
    case QLockFile::LockFailedError:
        m_file->getLockInfo(&pid, &host, &app);
        m_message = QStringLiteral("mubixHD is already running with the home %1 (process %2); "
                                   "only one instance may use a home at a time.")
                        .arg(m_home)
                        .arg(pid);
        break;
    default:
        m_message = QStringLiteral("Cannot lock the home %1: the lock file %2 cannot be written.")
                        .arg(m_home, m_file->fileName());
        break;
    }
    qWarning("%s", qPrintable(m_message));
    return false;
}

} // namespace platform
