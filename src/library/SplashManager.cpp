/*
 * Keeps splash records in one database table, made on first use by either storing or reading, and
 * reads back the last row.
 */
#include "library/SplashManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
void ensureSplashTable()
{
    if (!SplashManager::isHavaTable())
        SplashManager::createTable();
}
}

bool SplashManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("SplashManager")); }

// The statement has no IF NOT EXISTS, so it fails on an existing table; ensureSplashTable checks
// first.
bool SplashManager::createTable()
{
    return database()->executeUpdate(
        QStringLiteral("CREATE TABLE SplashManager(splashid Int,startday Int,endday Int,imagepath Text)"));
}

bool SplashManager::createList(const SplashInfo& info)
{
    ensureSplashTable();
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT count(*) as COMCOUNT from SplashManager where splashid= ?"), {info.splashid});
    // With ids 3 and 5 stored, saving 5 again leaves just the new 5, while saving 7 leaves 3, 5
    // and 7.
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0)
        database()->executeUpdate(QStringLiteral("DELETE FROM SplashManager"));
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO SplashManager (splashid,startday,endday,imagepath) VALUES (?,?,?,?)"),
        {info.splashid, info.startday, info.endday, info.imagepath});
}

SplashInfo SplashManager::splashInfo()
{
    ensureSplashTable();
    SplashInfo info;
    auto rs = database()->executeQuery(QStringLiteral("select * from SplashManager"));
    // Each row overwrites the one before, so the last row read wins; without rows, info stays as
    // constructed.
    while (rs && rs->next()) {
        info.splashid = rs->queryIntValue(QStringLiteral("splashid"));
        info.startday = rs->queryIntValue(QStringLiteral("startday"));
        info.endday = rs->queryIntValue(QStringLiteral("endday"));
        info.imagepath = rs->queryStringValue(QStringLiteral("imagepath"));
    }
    return info;
}
