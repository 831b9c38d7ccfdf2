#include "library/VipContManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/LocalDay.h"
#include "library/TableCheck.h"

namespace {
std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }
void ensure()
{
    if (!VipContManager::isHavaTable())
        VipContManager::createTable();
}
}

bool VipContManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("vipcountManager")); }

bool VipContManager::createTable()
{
    return db()->executeUpdate(QStringLiteral("CREATE TABLE vipcountManager(vipcount Int,useday Int)"));
}

int VipContManager::VipCont()
{
    ensure();
    auto rs =
        db()->executeQuery(QStringLiteral("select * from vipcountManager where useday=?"), {LocalDay::todayNumber()});
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("vipcount")) : 0;
}

bool VipContManager::createList(int n)
{
    ensure();
    const int day = LocalDay::todayNumber();
    auto rs = db()->executeQuery(QStringLiteral("SELECT vipcount from vipcountManager where useday= ?"), {day});
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("vipcount")) != 0)
        return db()->executeUpdate(QStringLiteral("UPDATE vipcountManager SET vipcount=? where useday=?"),
                                   {n + VipCont(), day});
    return db()->executeUpdate(QStringLiteral("INSERT INTO vipcountManager (vipcount,useday) VALUES (?,?)"), {n, day});
}
