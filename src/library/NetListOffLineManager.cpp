#include "library/NetListOffLineManager.h"

#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }
void ensure()
{
    if (!NetListOffLineManager::isHaveNetListTable())
        NetListOffLineManager::createNetListTable();
}
}

bool NetListOffLineManager::isHaveNetListTable() { return TableCheck::hasTable(QStringLiteral("netOfflineList")); }
bool NetListOffLineManager::createNetListTable() { return DBVersionControl::addNetListOfflineTable(); }

int NetListOffLineManager::getOfflineStateByUserId(const QString& userId, const QString& listId)
{
    ensure();
    auto rs = db()->executeQuery(QStringLiteral("select * from netOfflineList  where userID = ? and listID = ?"),
                                 {userId, listId});
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("offlineState")) : 0;
}

bool NetListOffLineManager::createListByUserId(const QString& userId, const QString& listId)
{
    ensure();
    auto rs = db()->executeQuery(
        QStringLiteral("SELECT count(*) as COMCOUNT from netOfflineList where userID = ? and listID = ?"),
        {userId, listId});
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0)
        return true;
    return db()->executeUpdate(QStringLiteral("INSERT INTO netOfflineList (userID,listID,offlineState) VALUES (?,?,?)"),
                               {userId, listId, 0});
}

bool NetListOffLineManager::updateOfflineStateByUserId(const QString& userId, const QString& listId, int state)
{
    return db()->executeUpdate(
        QStringLiteral("UPDATE netOfflineList SET offlineState = ? WHERE userID = ? and listID = ?"),
        {state, userId, listId});
}
