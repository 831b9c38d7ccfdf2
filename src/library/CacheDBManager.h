#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// Gateway of the listening-cache table "listen_cache": the song files the player kept while an
// online song played, one row per file with the time it was cached or last used.
class CacheDBManager {
public:
    CacheDBManager() = delete;

    static QString cacheMusicTableName();
    static bool isCacheMusicExist(const QString& name);
    static bool addCacheMusicPath(const QString& path, const QString& name, double cacheTime);
    static bool updateCacheMusic(const QString& name, double cacheTime);
    // The same, queued: a play request that finds its song in the cache does not wait for the
    // write. Later statements see the new time.
    static void updateCacheMusicLater(const QString& name, double cacheTime);
    static bool deleteCacheMusicRecord(const QString& name);
    static bool deleteAllCacheMusicRecord();
    // Newest first; each row as {"musicname", "musicpath", "AddedTime"}.
    static QList<QVariantMap> allCacheMusicSortByTime();
    // Path of the first cached file named "<name>.<ext>" or "<name>?HQ.<ext>" (SQL LIKE), or a
    // null QString.
    static QString cacheMusicPathLikeName(const QString& name);
    // Creates the table when it is missing; true when it was created.
    static bool createCacheMusicTable();
};
