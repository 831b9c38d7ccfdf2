/*
 * Passes SQL from the statistics to functions that a higher layer installs. The installed set is
 * guarded by a mutex, but callers work on a copy taken under it, so no statement runs while the
 * mutex is held. Before install, updates answer false and queries an empty list.
 */
#include "statistic/StatisticDatabase.h"

#include "foundation/StringTool.h"
#include "statistic/StatisticLog.h"

#include <QMutex>

namespace {
QMutex g_accessMutex;
StatisticDatabase::Access g_access;

// Returns a copy, not a reference: steps run by runTogether call executeUpdate, which locks this
// non-recursive mutex again and would deadlock if it were still held.
StatisticDatabase::Access access()
{
    QMutexLocker lock(&g_accessMutex);
    return g_access;
}
} // namespace

void StatisticDatabase::install(Access a)
{
    QMutexLocker lock(&g_accessMutex);
    g_access = std::move(a);
}

// Looks at executeUpdate alone; the query and transaction functions may still be unset.
bool StatisticDatabase::isInstalled() { return bool(access().executeUpdate); }

bool StatisticDatabase::executeUpdate(const QString& sql)
{
    const Access a = access();
    if (!a.executeUpdate)
        return false;
    const bool done = a.executeUpdate(sql);
    if (!done)
        qCWarning(lcStatistic) << "statement failed:" << sql;
    return done;
}

QList<QVariantMap> StatisticDatabase::executeQuery(const QString& sql)
{
    const Access a = access();
    return a.executeQuery ? a.executeQuery(sql) : QList<QVariantMap>();
}

void StatisticDatabase::runTogether(const std::function<void()>& steps)
{
    const Access a = access();
    // A false result must mean that the steps have not run, because they are then run below;
    // otherwise they would be executed twice.
    if (a.together && a.together(steps))
        return;
    if (a.together)
        qCWarning(lcStatistic) << "no transaction for a batch of statements: they run one by one";
    steps();
}

bool StatisticDatabase::tableExists(const QString& name)
{
    const QList<QVariantMap> rows = executeQuery(
        QStringLiteral("SELECT count(*) as TABLECOUNT from sqlite_master where tbl_name= '%1'").arg(StringTool::ReToSQLStr(name)));
    // Indexes and triggers carry their table's name in tbl_name too, so an existing table can
    // count more than 1.
    return !rows.isEmpty() && rows.first().value(QStringLiteral("TABLECOUNT")).toInt() > 0;
}
