/*
 * Answers schema questions by counting catalogue rows; a failed query counts as absent, so
 * ensure() then runs the create statement.
 */
#include "library/TableCheck.h"

#include "library/DataPersistenceFactory.h"

bool TableCheck::hasTable(const QString& name)
{
    // Index rows carry their table's name in tbl_name too, so a table with two indexes gives 3.
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT count(*) as COMCOUNT from sqlite_master where tbl_name= ?"), {name});
    return rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0;
}

bool TableCheck::hasColumn(const QString& table, const QString& column)
{
    // A missing table yields no rows, hence 0.
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT count(*) as COLCOUNT FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
        {table, column});
    return rs && rs->next() && rs->queryIntValue(QStringLiteral("COLCOUNT")) != 0;
}

bool TableCheck::ensure(const QString& name, const QString& createSql)
{
    return hasTable(name) || DataPersistenceFactory::dataPersistence()->executeUpdate(createSql);
}
