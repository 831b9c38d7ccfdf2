/*
 * Defines the table of cloud lists and turns one list into named text values. The two sets differ:
 * properties also gives id, which is the rowid, and listFileCount, which has no column in this
 * table.
 */
#include "cloud/CloudListEntity.h"

QString CloudListEntity::createTableSQL()
{
    return QStringLiteral("CREATE TABLE CloudLists(listID INTEGER,listFMVersion INTEGER,listOrderWeight INTEGER,"
                          "listName TEXT,userID TEXT,lmVersion INTEGER,opType INTEGER,isOffLine INTEGER,"
                          "listType INTEGER)");
}

QList<QPair<QString, QString>> CloudListEntity::properties() const
{
    // The flag isOffLine goes through int, so it reads as 0 or 1.
    return {{"id", QString::number(id)},
            {"listID", QString::number(listID)},
            {"listFMVersion", QString::number(listFMVersion)},
            {"listOrderWeight", QString::number(listOrderWeight)},
            {"listFileCount", QString::number(listFileCount)},
            {"listName", text(listName)},
            {"userID", text(userID)},
            {"lmVersion", QString::number(lmVersion)},
            {"listType", QString::number(listType)},
            {"opType", QString::number(opType)},
            {"isOffLine", QString::number(int(isOffLine))}};
}
