#pragma once

#include <QString>

// The one setting that names the service's hosts: $MUBIX_SERVICE, else http://127.0.0.1:8090.
// Built-in service addresses are this base joined with their documented paths.
class ServiceHost {
public:
    static QString baseUrl();
    // baseUrl() followed by path ("/new/app/i/config.php").
    static QString url(const QString& path);
    // Tests point the service at their loopback server; an empty text restores the default.
    static void setOverride(const QString& baseUrl);
};
