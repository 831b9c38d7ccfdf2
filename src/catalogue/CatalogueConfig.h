#pragma once

#include <QString>

#include <functional>

// What the catalogue's request builders read from outside: the server configuration (readiness
// and the value, "cdn" and "src" of a key), the service host that every built-in address lives
// on, the settings that hold the request salts, and the client's channel and platform codes.
// They come from CdnProtocol, ServiceHost, ConfigProtocol and StatisticInfo; tests may script the
// server configuration and the host. Safe on any thread.
class CatalogueConfig {
public:
    CatalogueConfig() = delete;

    struct ServerConfig {
        std::function<bool()> ready;                  // CDNConfigPath
        std::function<QString(const QString&)> value; // getValueForKey (null: absent)
        std::function<QString(const QString&)> cdn;   // getcdnUrlForKey
        std::function<QString(const QString&)> src;   // getsrcUrlForKey
    };

    // Replaces the application's server configuration for the catalogue (tests).
    static void setServerConfig(const ServerConfig& config);
    // Replaces the service host for the catalogue (tests); empty: the application's.
    static void setServiceHost(const QString& host);
    // Back to the application's sources.
    static void reset();

    static bool configReady();
    // The lookups answer null when the configuration is not ready or the key is absent.
    static QString configValue(const QString& key);
    static QString configCdn(const QString& key);
    static QString configSrc(const QString& key);

    // "http://host:port" without a trailing "/"; every built-in address is this plus a path.
    static QString serviceHost();
    static QString defaultAddress(const QString& path);
    // The stored setting, or the default until one is stored.
    static QString setting(const QString& key, const QString& defaultValue);
    static QString channelFlag();
    static QString urlplat();

    // Settings keys of the request salts, with the values the service expects by default.
    static constexpr const char* kMvTrackerSaltKey = "mvTrackerSalt";
    static constexpr const char* kMvTrackerSaltDefault = "plerifstanex";
    static constexpr const char* kUserServiceSaltKey = "userServiceSalt";
    static constexpr const char* kUserServiceSaltDefault = "quarntelabfix";
};
