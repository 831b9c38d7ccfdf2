/*
 * Records cached songs as rows of one table, with cacheSql() filling in the table name and the
 * names, paths and times bound as values. The table must exist before the record operations can
 * work, which createCacheMusicTable() sees to. Only rows are touched here: deleting a record
 * leaves its song file on disk.
 */
#include "library/CacheDBManager.h"

#include "library/DataPersistenceFactory.h"

namespace {
// SQLite also accepts a quoted '%1' as a table name, so both spellings in the statements below
// reach the same table.
QString cacheSql(const char* text) { return QString::fromUtf8(text).arg(CacheDBManager::cacheMusicTableName()); }
// Shared by the immediate and the queued update; the time is bound first, then the name.
QString renewTime() { return cacheSql("UPDATE %1 SET AddedTime = ? WHERE musicname = ?"); }
} // namespace

QString CacheDBManager::cacheMusicTableName() { return QStringLiteral("listen_cache"); }

bool CacheDBManager::isCacheMusicExist(const QString& name)
{
    auto rs = database()->executeQuery(cacheSql("SELECT * FROM '%1' where musicname = ?"), {name});
    return rs && rs->next();
}

bool CacheDBManager::addCacheMusicPath(const QString& path, const QString& name, double cacheTime)
{
    // The table has no unique constraint, so adding a name twice makes two rows; updates and
    // deletes by name then affect both.
    return database()->executeUpdate(cacheSql("INSERT INTO %1 (musicname, musicpath, AddedTime) VALUES (?,?,?)"),
                                     {name, path, cacheTime});
}

bool CacheDBManager::updateCacheMusic(const QString& name, double cacheTime)
{
    return database()->executeUpdate(renewTime(), {cacheTime, name});
}

void CacheDBManager::updateCacheMusicLater(const QString& name, double cacheTime)
{
    database()->executeUpdateLater(renewTime(), {cacheTime, name});
}

bool CacheDBManager::deleteCacheMusicRecord(const QString& name)
{
    return database()->executeUpdate(cacheSql("DELETE FROM '%1' WHERE musicname = ?"), {name});
}

bool CacheDBManager::deleteAllCacheMusicRecord() { return database()->executeUpdate(cacheSql("DELETE FROM '%1' ")); }

QList<QVariantMap> CacheDBManager::allCacheMusicSortByTime()
{
    QList<QVariantMap> rows;
    auto rs = database()->executeQuery(cacheSql("SELECT * FROM %1 order by AddedTime DESC"));
    while (rs && rs->next()) {
        rows.append({{QStringLiteral("musicname"), rs->queryStringValue(QStringLiteral("musicname"))},
                     {QStringLiteral("musicpath"), rs->queryStringValue(QStringLiteral("musicpath"))},
                     {QStringLiteral("AddedTime"), rs->queryDoubleValue(QStringLiteral("AddedTime"))}});
    }
    return rows;
}

QString CacheDBManager::cacheMusicPathLikeName(const QString& name)
{
    // For "song" the patterns are "song.%" and "song_HQ.%", matching "song.mp3" and "song_HQ.mp3".
    // With no ORDER BY, neither quality is preferred when both are cached.
    auto rs = database()->executeQuery(cacheSql("SELECT * FROM '%1' where musicname like ? or musicname like ?"),
                                       {name + QStringLiteral(".%"), name + QStringLiteral("_HQ.%")});
    return rs && rs->next() ? rs->queryStringValue(QStringLiteral("musicpath")) : QString();
}

bool CacheDBManager::createCacheMusicTable()
{
    // An existing table also gives false, so false alone does not mean that creation failed.
    if (database()->tableExists(cacheMusicTableName()))
        return false;
    return database()->executeUpdate(
        cacheSql("CREATE TABLE %1 (musicname TEXT, musicpath TEXT, AddedTime REAL NOT NULL DEFAULT 0.0);"));
}
