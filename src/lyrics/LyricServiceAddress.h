#pragma once

#include <QString>

// Base addresses of the lyric services: the server configuration's value of "auto" (automatic
// lyric) or "manual" (search and download), else the built-in address on the service host.
class LyricServiceAddress {
public:
    LyricServiceAddress() = delete;

    static constexpr const char* kBuiltInPath = "/lyric/i/";

    static QString baseUrl(const QString& key);
};
