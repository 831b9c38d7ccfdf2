#pragma once

#include <QString>

// The service addresses of the older list loaders, from the server configuration: empty when no
// configuration is available, else the key's value when it is an http address, else its "cdn"
// attribute.
class OlderListAddress {
public:
    OlderListAddress() = delete;

    static QString forKey(const QString& key);
};
