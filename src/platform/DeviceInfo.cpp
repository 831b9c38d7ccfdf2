#include "platform/DeviceInfo.h"

#include <QMutex>

namespace platform {

namespace {
QMutex g_versionMutex;
QString g_version;
const QString kDefaultVersion = QStringLiteral("7.1");
} // namespace

QString DeviceInfo::systemVersion()
{
    QMutexLocker lock(&g_versionMutex);
    return g_version.isEmpty() ? kDefaultVersion : g_version;
}

void DeviceInfo::setSystemVersion(const QString& version)
{
    QMutexLocker lock(&g_versionMutex);
    g_version = version;
}

} // namespace platform
