#pragma once

#include "platform/Reachability.h"

#include <QString>

namespace platform {

// Reachability read from the kernel: the IPv4 default route of /proc/net/route and the state of
// its interface under /sys/class/net. The root folder can be moved for tests.
class KernelReachability : public Reachability {
public:
    explicit KernelReachability(const QString& rootPath = QStringLiteral("/"));

    std::optional<Flags> defaultRouteFlags() const override;
    bool localWifiReachable() const override;

private:
    QString interfacePath(const QString& name) const;
    bool isUp(const QString& name) const;
    bool isWireless(const QString& name) const;
    bool isCellular(const QString& name) const;

    QString m_root;
};

} // namespace platform
