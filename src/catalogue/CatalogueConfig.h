#pragma once

#include <QString>

#include <functional>

// What the catalogue's request builders read from outside: the server configuration (readiness
// and the value, "cdn" and "src" of a key), the service host that every built-in address lives
// on, the settings that hold the request salts, and the client's channel code. Each source can be
// replaced (the application wires the real stores in, tests script them); until then there is no
// server configuration, the host is $MUBIX_SERVICE or http://127.0.0.1:8090, a setting reads as
// its default and the channel code is empty. Safe on any thread.
class CatalogueConfig {
public:
    CatalogueConfig() = delete;

    struct ServerConfig {
        std::function<bool()> ready;                          // CDNConfigPath
        std::function<QString(const QString&)> value;         // getValueForKey (null: absent)
        std::function<QString(const QString&)> cdn;          // getcdnUrlForKey
        std::function<QString(const QString&)> src;          // getsrcUrlForKey
    };

    static void setServerConfig(const ServerConfig& config);
    static void setServiceHost(const QString& host);
    // key, built-in default -> stored value
    static void setSettingsReader(std::function<QString(const QString&, const QString&)> reader);
    static void setChannelFlag(const QString& channel);
    // Back to the built-in state described above.
    static void reset();

    static bool configReady();
    // The lookups answer null when the configuration is not ready or the key is absent.
    static QString configValue(const QString& key);
    static QString configCdn(const QString& key);
    static QString configSrc(const QString& key);

    // "http://host:port" without a trailing "/"; every built-in address is this plus a path.
    static QString serviceHost();
    static QString defaultAddress(const QString& path);
    static QString setting(const QString& key, const QString& defaultValue);
    static QString channelFlag();
    // The client's platform code.
    static QString urlplat() { return QStringLiteral("3"); }

    // Settings keys of the request salts, with the values the service expects by default.
    static constexpr const char* kMvTrackerSaltKey = "mvTrackerSalt";
    static constexpr const char* kMvTrackerSaltDefault = "plerifstanex";
    static constexpr const char* kUserServiceSaltKey = "userServiceSalt";
    static constexpr const char* kUserServiceSaltDefault = "quarntelabfix";
};
