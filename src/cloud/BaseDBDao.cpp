/*
 * Gives cloud stores shared access to the application's database, with a table check and a logged
 * update.
 */
#include "cloud/BaseDBDao.h"

#include "cloud/CloudLog.h"
#include "library/DataPersistenceFactory.h"

std::shared_ptr<SqliteDataPersistence> BaseDBDao::getDataBase() { return DataPersistenceFactory::dataPersistence(); }

bool BaseDBDao::isExistTableWithName(const QString& name)
{
    const auto result = getDataBase()->executeQuery(
        QStringLiteral("SELECT count(*) as TABLECOUNT from sqlite_master where tbl_name= ?"), {name});
    // count(*) yields a row even without a match, so the value is tested; a failed query reads as
    // no table.
    return result && result->next() && result->queryIntValue(QStringLiteral("TABLECOUNT")) > 0;
}

bool BaseDBDao::executeSQL(const QString& sql, const QVariantList& args)
{
    const bool ok = getDataBase()->executeUpdate(sql, args);
    if (!ok)
        qCWarning(lcCloud) << "cloud store statement failed:" << sql.left(80);
    return ok;
}
