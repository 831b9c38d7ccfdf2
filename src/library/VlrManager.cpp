/*
 * Maps lyric file paths to lyric ids in one table, which each store or lookup creates first when
 * it is missing. Storing counts the rows with that path and then updates or inserts, so storing a
 * path again changes its id instead of adding a row.
 */
#include "library/VlrManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
void ensureVlrTable()
{
    if (!VlrManager::isHavaTable())
        VlrManager::createTable();
}
}

bool VlrManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("VlrManager")); }

bool VlrManager::createTable()
{
    return database()->executeUpdate(QStringLiteral("CREATE TABLE VlrManager(vlrid int,vlrpath Text)"));
}

bool VlrManager::createList(const QString& fileName, int vlrId)
{
    ensureVlrTable();
    auto rs = database()->executeQuery(QStringLiteral("SELECT count(*) as COMCOUNT from VlrManager where vlrpath= ?"),
                                       {fileName});
    // The update matches on the path alone, so it sets the id of each row that carries it.
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0)
        return database()->executeUpdate(QStringLiteral("UPDATE VlrManager SET vlrid=? where vlrpath=?"),
                                         {vlrId, fileName});
    return database()->executeUpdate(QStringLiteral("INSERT INTO VlrManager (vlrpath, vlrid) VALUES (?,?)"),
                                     {fileName, vlrId});
}

int VlrManager::vlrIdByVlrpath(const QString& fileName)
{
    ensureVlrTable();
    int id = 0;
    auto rs =
        database()->executeQuery(QStringLiteral("select vlrid from VlrManager where vlrpath=?"), {fileName.toLower()});
    // A null result set skips the loop, so the caller gets 0, the same answer as for an unknown
    // path.
    while (rs && rs->next())
        id = rs->queryIntValue(QStringLiteral("vlrid"));
    return id;
}
