#pragma once

#include <QString>

// Gateway of "SingerHeadPicManager": a singer's head picture URL.
class SingerHeadPicManager {
public:
    SingerHeadPicManager() = delete;

    // Remembers a found table for the rest of the process.
    static bool isHavaTable();
    static bool createTable();
    static bool SaveSingerName(const QString& singerName, const QString& headPicURL);
    static QString UrlWithSingerName(const QString& singerName);
    static bool DeleteSingerName(const QString& singerName);
    // Forgets the remembered table; for tests that start from a new database.
    static void resetTableFlag();
};
