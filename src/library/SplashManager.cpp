#include "library/SplashManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }
void ensure()
{
    if (!SplashManager::isHavaTable())
        SplashManager::createTable();
}
}

bool SplashManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("SplashManager")); }

bool SplashManager::createTable()
{
    return db()->executeUpdate(
        QStringLiteral("CREATE TABLE SplashManager(splashid Int,startday Int,endday Int,imagepath Text)"));
}

bool SplashManager::createList(const SplashInfo& info)
{
    ensure();
    auto rs = db()->executeQuery(QStringLiteral("SELECT count(*) as COMCOUNT from SplashManager where splashid= ?"),
                                 {info.splashid});
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0)
        db()->executeUpdate(QStringLiteral("DELETE FROM SplashManager"));
    return db()->executeUpdate(
        QStringLiteral("INSERT INTO SplashManager (splashid,startday,endday,imagepath) VALUES (?,?,?,?)"),
        {info.splashid, info.startday, info.endday, info.imagepath});
}

SplashInfo SplashManager::splashInfo()
{
    ensure();
    SplashInfo info;
    auto rs = db()->executeQuery(QStringLiteral("select * from SplashManager"));
    while (rs && rs->next()) {
        info.splashid = rs->queryIntValue(QStringLiteral("splashid"));
        info.startday = rs->queryIntValue(QStringLiteral("startday"));
        info.endday = rs->queryIntValue(QStringLiteral("endday"));
        info.imagepath = rs->queryStringValue(QStringLiteral("imagepath"));
    }
    return info;
}
