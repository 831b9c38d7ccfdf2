/*
 * Reports the hardware identifier of the machine, a readable name for it and a network hardware
 * address read from the Linux sysfs tree. The description without an argument passes the current
 * identifier to the lookup, which falls back in steps: an exact table match, then the "x86"
 * prefix, then the identifier itself.
 */
#include "foundation/UIDeviceBHIExtensi.h"

#include "platform/DeviceInfo.h"

#include <QDir>
#include <QFile>

#include <array>
#include <utility>

QString UIDeviceBHIExtensi::platform() { return platform::DeviceInfo::current().machine; }

QString UIDeviceBHIExtensi::platformDescript() { return platformDescript(platform()); }

QString UIDeviceBHIExtensi::platformDescript(const QString& identifier)
{
    static const std::array<std::pair<const char*, const char*>, 13> names = {{
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "Verizon iPhone 4"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
    }};
    for (const auto& [id, name] : names) {
        if (identifier == QLatin1String(id))
            return QString::fromLatin1(name);
    }
    if (identifier.startsWith(QLatin1String("x86")))
        return QStringLiteral("Simulator");
    return identifier;
}

QString UIDeviceBHIExtensi::macAddress()
{
    const QDir interfaces(QStringLiteral("/sys/class/net"));
    // Sorting by name keeps the choice repeatable when there are several interfaces: eth0 is tried
    // before wlan0.
    for (const QString& name : interfaces.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name == QLatin1String("lo"))
            continue;
        QFile file(interfaces.filePath(name + QStringLiteral("/address")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString address = QString::fromLatin1(file.readAll()).trimmed();
        // Six hexadecimal pairs and five colons make 17 characters; empty, longer and all-zero
        // addresses are passed over and the search goes on.
        if (address.size() == 17 && address != QLatin1String("00:00:00:00:00:00"))
            return address;
    }
    return {};
}
