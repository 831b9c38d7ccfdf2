/*
 * Describes the machine once and keeps the answer behind a mutex. current() fills an empty slot
 * through fromSystem() and hands out a copy; setCurrent() replaces the slot, and nullopt makes the
 * next current() read the machine again. The identifier comes from the first source that holds an
 * id: two machine-id files in turn, then a random id in the library folder. Each goes through the
 * same hash.
 */
#include "platform/DeviceInfo.h"

#include "platform/AppHome.h"
#include "platform/KeptFile.h"
#include "platform/PlatformLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QSysInfo>
#include <QUuid>

#include <sys/utsname.h>

namespace platform {

namespace {

QMutex g_deviceMutex;
std::optional<DeviceInfo> g_device;

// Hashed ahead of the id, so the result differs from the id's plain SHA-1. Changing these bytes
// changes the identifier of every machine.
const QByteArray kIdentifierContext = QByteArrayLiteral("mubixHD device identifier:");

QString hashedIdentifier(const QByteArray& machineId)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(kIdentifierContext + machineId, QCryptographicHash::Sha1).toHex());
}

// Without a machine id the identifier comes from a random id kept in the private folder.
QString storedRandomIdentifier()
{
    const QString path = AppHome::libraryPath() + QStringLiteral("/DeviceIdentifier");
    QFile existing;
    if (KeptFile::openRegular(path, existing) == KeptFile::Found::File) {
        // Trimming lets a file of blanks count as empty, so a new id is made below.
        const QByteArray id = existing.read(64).trimmed();
        if (!id.isEmpty())
            return hashedIdentifier(id);
    }
    // Id128 writes 32 hexadecimal digits without braces or dashes, which fits the 64 bytes read
    // above.
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::Id128);
    QDir().mkpath(AppHome::libraryPath());
    KeptFile::write(path, id);
    return hashedIdentifier(id);
}

QString machineName()
{
    struct utsname names = {};
    if (::uname(&names) != 0)
        return QSysInfo::currentCpuArchitecture();
    return QString::fromUtf8(names.machine);
}

} // namespace

QString DeviceInfo::identifierFromMachineId(const QString& machineIdPath)
{
    QFile file(machineIdPath);
    // A file that is missing, unreadable or blank gives an empty identifier, on which fromSystem()
    // turns to its next source.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray id = file.read(256).trimmed();
    if (id.isEmpty())
        return {};
    return hashedIdentifier(id);
}

DeviceInfo DeviceInfo::fromSystem()
{
    DeviceInfo device;
    device.identifier = identifierFromMachineId(QStringLiteral("/etc/machine-id"));
    if (device.identifier.isEmpty())
        device.identifier = identifierFromMachineId(QStringLiteral("/var/lib/dbus/machine-id"));
    if (device.identifier.isEmpty())
        device.identifier = storedRandomIdentifier();
    device.systemVersion = QSysInfo::productVersion();
    // The window stands in for the tablet, so the device presents itself as one.
    device.model = QStringLiteral("iPad");
    device.machine = machineName();
    const QStringList languages = QLocale::system().uiLanguages();
    device.preferredLanguage = languages.isEmpty() ? QStringLiteral("en") : languages.first();
    device.screenWidth = 768;
    device.screenHeight = 1024;
    return device;
}

DeviceInfo DeviceInfo::current()
{
    // Held while the machine is read, so threads that ask first at the same time get the same
    // device.
    QMutexLocker lock(&g_deviceMutex);
    if (!g_device)
        g_device = fromSystem();
    return *g_device;
}

void DeviceInfo::setCurrent(std::optional<DeviceInfo> device)
{
    QMutexLocker lock(&g_deviceMutex);
    g_device = std::move(device);
}

} // namespace platform
