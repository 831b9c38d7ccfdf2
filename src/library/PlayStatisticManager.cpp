/*
 * Logs plays and sums them up by day. A row is added with its start time and day, and the two
 * updates find it again by exactly that start time, so callers must pass the same double. The
 * counts and the summary compare startDay as text with LocalDay::todayText(), so the day given to
 * addPlayRecord needs the same format. Adding, updating and reading make the table when it is
 * missing; the ranged delete does not.
 */
#include "library/PlayStatisticManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/LocalDay.h"
#include "library/TableCheck.h"

namespace {
void ensurePlayStatisticTable()
{
    if (!PlayStatisticManager::isHavePlayStaitsticTable())
        PlayStatisticManager::createPlayStatisticTable();
}

// The operator is pasted into the SQL because a placeholder can stand only for a value; the day
// itself is bound. Pass a literal operator such as "=" here. A failed query counts as 0.
int countWhere(const char* comparison)
{
    ensurePlayStatisticTable();
    auto rs =
        database()->executeQuery(QStringLiteral("SELECT COUNT(*) AS COMCOUNT  FROM 'PlayStatistic' where startDay %1 ?")
                                     .arg(QLatin1String(comparison)),
                                 {LocalDay::todayText()});
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("COMCOUNT")) : 0;
}
} // namespace

bool PlayStatisticManager::isHavePlayStaitsticTable() { return TableCheck::hasTable(QStringLiteral("PlayStatistic")); }

bool PlayStatisticManager::createPlayStatisticTable()
{
    return database()->executeUpdate(QStringLiteral(
        "CREATE TABLE PlayStatistic (startTime REAL NOT NULL DEFAULT 0.0,startDay text NOT NULL DEFAULT '', isLocal "
        "integer NOT NULL DEFAULT 0, isComplete INTEGER NOT NULL DEFAULT 0, playTimeLen REAL NOT NULL DEFAULT 0.0)"));
}

bool PlayStatisticManager::addPlayRecord(double startTime, const QString& day, int isLocal, int isComplete,
                                         double playTime)
{
    ensurePlayStatisticTable();
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO PlayStatistic (startTime, startDay, isLocal, isComplete, "
                       "playTimeLen) VALUES (?,?,?,?,?)"),
        {startTime, day, isLocal, isComplete, playTime});
}

// Nothing in the table makes startTime unique, so rows that share the value are all changed.
bool PlayStatisticManager::updateRecord(int isComplete, double startTime)
{
    ensurePlayStatisticTable();
    return database()->executeUpdate(QStringLiteral("UPDATE PlayStatistic SET isComplete = ? WHERE startTime = ?"),
                                     {isComplete, startTime});
}

bool PlayStatisticManager::updateRecordPlayTime(double playTime, double startTime)
{
    ensurePlayStatisticTable();
    return database()->executeUpdate(QStringLiteral("UPDATE PlayStatistic SET playTimeLen = ? WHERE startTime = ?"),
                                     {playTime, startTime});
}

int PlayStatisticManager::findRecordCountToday() { return countWhere("="); }
// The comparison is by text, so it follows the calendar only while day texts put the year first
// and pad month and day.
int PlayStatisticManager::findRecordCountBeforeToday() { return countWhere("<"); }

PlayStasticInfo PlayStatisticManager::getPalyInfoByType(int type)
{
    PlayStasticInfo info;
    ensurePlayStatisticTable();
    // The ascending order is needed below: the first row gives the minimum start time and the last
    // row the maximum.
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT * FROM 'PlayStatistic' where startDay %1 ? order by startTime ASC")
            .arg(type == 0 ? QLatin1String("=") : QLatin1String("<")),
        {LocalDay::todayText()});
    // A flag, not a test for 0, marks the first row, so a start time of 0 can still be the
    // minimum.
    bool first = true;
    while (rs && rs->next()) {
        const double start = rs->queryDoubleValue(QStringLiteral("startTime"));
        if (first)
            info.setMinTime(start);
        first = false;
        // Overwritten by each row: starts of 10, 20 and 30 leave a minimum of 10 and a maximum of
        // 30.
        info.setMaxTime(start);
        if (rs->queryIntValue(QStringLiteral("isLocal")) == 1)
            info.setLocalCount(info.localCount() + 1);
        if (rs->queryIntValue(QStringLiteral("isComplete")) == 1)
            info.setCompleteCount(info.completeCount() + 1);
        info.setTimelen(info.timelen() + rs->queryDoubleValue(QStringLiteral("playTimeLen")));
    }
    return info;
}

bool PlayStatisticManager::deleteRecordBymin(double from, double to)
{
    // Both ends are included: 10 to 20 removes plays that started at 10, 15 and 20. A range with
    // from above to matches nothing.
    return database()->exeTransactionCode(
        QStringLiteral("DELETE FROM 'PlayStatistic' where startTime >= ? and startTime <= ?"), {from, to});
}
