/*
 * Keeps one running count per day in a single table, found by the day number from LocalDay.
 * Reading and adding both create the table first when it is missing, so callers need no set-up
 * call. A new day starts at 0 because no row carries its number yet.
 */
#include "library/VipContManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/LocalDay.h"
#include "library/TableCheck.h"

namespace {
void ensureVipContTable()
{
    if (!VipContManager::isHavaTable())
        VipContManager::createTable();
}
}

bool VipContManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("vipcountManager")); }

bool VipContManager::createTable()
{
    return database()->executeUpdate(QStringLiteral("CREATE TABLE vipcountManager(vipcount Int,useday Int)"));
}

int VipContManager::VipCont()
{
    // Without this, the first query on a fresh database would name a table that does not exist.
    ensureVipContTable();
    auto rs = database()->executeQuery(QStringLiteral("select * from vipcountManager where useday=?"),
                                       {LocalDay::todayNumber()});
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("vipcount")) : 0;
}

bool VipContManager::createList(int n)
{
    ensureVipContTable();
    const int day = LocalDay::todayNumber();
    auto rs = database()->executeQuery(QStringLiteral("SELECT vipcount from vipcountManager where useday= ?"), {day});
    // With 3 stored for today and n = 2, the update writes 2 + 3 = 5.
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("vipcount")) != 0)
        return database()->executeUpdate(QStringLiteral("UPDATE vipcountManager SET vipcount=? where useday=?"),
                                         {n + VipCont(), day});
    return database()->executeUpdate(QStringLiteral("INSERT INTO vipcountManager (vipcount,useday) VALUES (?,?)"),
                                     {n, day});
}
