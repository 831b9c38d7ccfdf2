/*
 * Answers reachability questions by reading the kernel's text files under a configurable root,
 * afresh on each call. The default route check picks the usable IPv4 default route with the lowest
 * metric and then classifies its interface, while the Wi-Fi check scans the interfaces and ignores
 * routes. Both rest on the same test of whether an interface is up. The object keeps no state but
 * the root path.
 */
#include "platform/KernelReachability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

constexpr unsigned kRouteUp = 0x1;           // RTF_UP
constexpr unsigned kInterfaceUp = 0x1;       // IFF_UP
constexpr unsigned kInterfaceRunning = 0x40; // IFF_RUNNING

// A file that cannot be opened reads as empty, so callers treat a vanished interface as not up.
// Trimming drops the trailing newline, which the exact comparisons with "up" and "unknown" need.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024).trimmed();
}

} // namespace

KernelReachability::KernelReachability(const QString& rootPath)
    : m_root(QDir::cleanPath(rootPath))
{
}

QString KernelReachability::interfacePath(const QString& name) const
{
    return m_root + QStringLiteral("/sys/class/net/") + name;
}

bool KernelReachability::isUp(const QString& name) const
{
    const QByteArray state = readSmallFile(interfacePath(name) + QStringLiteral("/operstate"));
    if (state == "up")
        return true;
    if (state != "unknown")
        return false;
    // Tunnels and some drivers never report an operational state; trust the interface flags.
    bool ok = false;
    // Base 16 accepts the 0x prefix: 0x1043 has both bits set and passes, 0x1003 lacks 0x40 and
    // fails.
    const unsigned flags = readSmallFile(interfacePath(name) + QStringLiteral("/flags")).toUInt(&ok, 16);
    return ok && (flags & kInterfaceUp) && (flags & kInterfaceRunning);
}

bool KernelReachability::isWireless(const QString& name) const
{
    const QString base = interfacePath(name);
    return QFileInfo::exists(base + QStringLiteral("/wireless"))
        || QFileInfo::exists(base + QStringLiteral("/phy80211"));
}

bool KernelReachability::isCellular(const QString& name) const
{
    const QByteArray uevent = readSmallFile(interfacePath(name) + QStringLiteral("/uevent"));
    for (const QByteArray& line : uevent.split('\n')) {
        if (line.trimmed() == "DEVTYPE=wwan")
            return true;
    }
    return name.startsWith(QLatin1String("wwan")) || name.startsWith(QLatin1String("rmnet"));
}

std::optional<Reachability::Flags> KernelReachability::defaultRouteFlags() const
{
    QFile routes(m_root + QStringLiteral("/proc/net/route"));
    // An unreadable table gives no answer at all, unlike a readable one without a usable default
    // route, which gives Flags as constructed.
    if (!routes.open(QIODevice::ReadOnly))
        return std::nullopt;
    routes.readLine(); // column titles
    QString best;
    qint64 bestMetric = -1;
    while (!routes.atEnd()) {
        const QList<QByteArray> cols = routes.readLine().simplified().split(' ');
        if (cols.size() < 8)
            continue;
        bool ok = false;
        const unsigned routeFlags = cols[3].toUInt(&ok, 16);
        if (!ok || !(routeFlags & kRouteUp) || cols[1] != "00000000" || cols[7] != "00000000")
            continue;
        const QString name = QString::fromLatin1(cols[0]);
        const qint64 metric = cols[6].toLongLong();
        // With metrics 600, 100, 100 on up interfaces, the second route wins, as a tie keeps the
        // earlier one.
        if (!isUp(name) || (bestMetric >= 0 && metric >= bestMetric))
            continue;
        best = name;
        bestMetric = metric;
    }
    Flags flags;
    if (!best.isEmpty()) {
        flags.reachable = true;
        flags.wwan = isCellular(best);
    }
    return flags;
}

bool KernelReachability::localWifiReachable() const
{
    const QStringList names =
        QDir(m_root + QStringLiteral("/sys/class/net")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (isWireless(name) && isUp(name))
            return true;
    }
    return false;
}

} // namespace platform
