/*
 * Groups the all-music table by one column, with one query for the distinct values and then one
 * findCount for each of them. The column name becomes part of the statement text, so isColumn has
 * to accept it first; the value is bound.
 */
#include "library/ManageMusicType.h"

#include "library/DataPersistenceFactory.h"
#include "library/ManageAllMusic.h"

int ManageMusicType::findCount(const QString& column, const QString& value)
{
    if (!ManageAllMusic::isColumn(column))
        return 0;
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT COUNT(*) AS COMCOUNT  FROM '%1'  where %2 = ?")
            .arg(ManageAllMusic::allmusicTableName(), column),
        {value});
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("COMCOUNT")) : 0;
}

QList<ManageMusicType> ManageMusicType::findAll(const QString& column)
{
    QList<ManageMusicType> groups;
    if (!ManageAllMusic::isColumn(column))
        return groups;
    QStringList values;
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("select distinct %1 from '%2'").arg(column, ManageAllMusic::allmusicTableName()));
    while (rs && rs->next())
        values << rs->queryStringValue(column);
    // Counting starts after all values are read. Singers A, A, B give the groups A with 2 and B
    // with 1.
    for (const QString& v : values)
        groups.append(ManageMusicType(findCount(column, v), v));
    return groups;
}
