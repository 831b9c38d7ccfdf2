/*
 * Keeps an offline flag for each pair of user and list in the shared database. Reading a state and
 * creating a row first make the table when it is missing; the update goes straight to its
 * statement. The update changes existing rows and adds none, so createListByUserId has to come
 * before updateOfflineStateByUserId for a new pair.
 */
#include "library/NetListOffLineManager.h"

#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
void ensureNetListTable()
{
    if (!NetListOffLineManager::isHaveNetListTable())
        NetListOffLineManager::createNetListTable();
}
}

bool NetListOffLineManager::isHaveNetListTable() { return TableCheck::hasTable(QStringLiteral("netOfflineList")); }
bool NetListOffLineManager::createNetListTable() { return DBVersionControl::addNetListOfflineTable(); }

int NetListOffLineManager::getOfflineStateByUserId(const QString& userId, const QString& listId)
{
    ensureNetListTable();
    auto rs = database()->executeQuery(QStringLiteral("select * from netOfflineList  where userID = ? and listID = ?"),
                                       {userId, listId});
    // A failed query, an absent row and a stored NULL all give 0, so a caller can't tell them from
    // a stored 0.
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("offlineState")) : 0;
}

bool NetListOffLineManager::createListByUserId(const QString& userId, const QString& listId)
{
    ensureNetListTable();
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT count(*) as COMCOUNT from netOfflineList where userID = ? and listID = ?"),
        {userId, listId});
    // An existing row is left untouched: calling this again for a pair whose state is 1 returns
    // true and keeps the 1. A failed count falls through to the insert.
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0)
        return true;
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO netOfflineList (userID,listID,offlineState) VALUES (?,?,?)"), {userId, listId, 0});
}

bool NetListOffLineManager::updateOfflineStateByUserId(const QString& userId, const QString& listId, int state)
{
    return database()->executeUpdate(
        QStringLiteral("UPDATE netOfflineList SET offlineState = ? WHERE userID = ? and listID = ?"),
        {state, userId, listId});
}
