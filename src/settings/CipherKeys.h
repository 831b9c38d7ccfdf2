#pragma once

#include <QByteArray>
#include <QString>

// The DES keys and initialisation vectors, by name: "DesImageUrlKey", "DesImageUrlIv",
// "DesUserInfoKey", "DesUserInfoIv", "DesStringKey" (the key text of the generic string
// cipher) and "MonitorSignKey" (the prefix of the monitor reports' signing text). Every reader goes through value(), so the material can come from the settings with
// the built-in bytes as defaults.
class CipherKeys {
public:
    CipherKeys() = delete;

    // The bytes held under `name`; empty for an unknown name.
    static QByteArray value(const QString& name);
};
