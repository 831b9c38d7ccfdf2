#include "library/CacheDBManager.h"

#include "library/DataPersistenceFactory.h"

namespace {
std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }
QString sql(const char* text) { return QString::fromUtf8(text).arg(CacheDBManager::cacheMusicTableName()); }
QString renewTime() { return sql("UPDATE %1 SET AddedTime = ? WHERE musicname = ?"); }
} // namespace

QString CacheDBManager::cacheMusicTableName() { return QStringLiteral("listen_cache"); }

bool CacheDBManager::isCacheMusicExist(const QString& name)
{
    auto rs = db()->executeQuery(sql("SELECT * FROM '%1' where musicname = ?"), {name});
    return rs && rs->next();
}

bool CacheDBManager::addCacheMusicPath(const QString& path, const QString& name, double cacheTime)
{
    return db()->executeUpdate(sql("INSERT INTO %1 (musicname, musicpath, AddedTime) VALUES (?,?,?)"),
                               {name, path, cacheTime});
}

bool CacheDBManager::updateCacheMusic(const QString& name, double cacheTime)
{
    return db()->executeUpdate(renewTime(), {cacheTime, name});
}

void CacheDBManager::updateCacheMusicLater(const QString& name, double cacheTime)
{
    db()->executeUpdateLater(renewTime(), {cacheTime, name});
}

bool CacheDBManager::deleteCacheMusicRecord(const QString& name)
{
    return db()->executeUpdate(sql("DELETE FROM '%1' WHERE musicname = ?"), {name});
}

bool CacheDBManager::deleteAllCacheMusicRecord() { return db()->executeUpdate(sql("DELETE FROM '%1' ")); }

QList<QVariantMap> CacheDBManager::allCacheMusicSortByTime()
{
    QList<QVariantMap> rows;
    auto rs = db()->executeQuery(sql("SELECT * FROM %1 order by AddedTime DESC"));
    while (rs && rs->next()) {
        rows.append({{QStringLiteral("musicname"), rs->queryStringValue(QStringLiteral("musicname"))},
                     {QStringLiteral("musicpath"), rs->queryStringValue(QStringLiteral("musicpath"))},
                     {QStringLiteral("AddedTime"), rs->queryDoubleValue(QStringLiteral("AddedTime"))}});
    }
    return rows;
}

QString CacheDBManager::cacheMusicPathLikeName(const QString& name)
{
    auto rs = db()->executeQuery(sql("SELECT * FROM '%1' where musicname like ? or musicname like ?"),
                                 {name + QStringLiteral(".%"), name + QStringLiteral("_HQ.%")});
    return rs && rs->next() ? rs->queryStringValue(QStringLiteral("musicpath")) : QString();
}

bool CacheDBManager::createCacheMusicTable()
{
    if (db()->tableExists(cacheMusicTableName()))
        return false;
    return db()->executeUpdate(
        sql("CREATE TABLE %1 (musicname TEXT, musicpath TEXT, AddedTime REAL NOT NULL DEFAULT 0.0);"));
}
