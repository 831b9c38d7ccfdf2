/*
 * Keeps the recently saved radio stations in an SQLite table, one row per station and newest
 * first, within the limit of kMaxStations. createRecentRadioTable must have run before the other
 * methods, as they rely on the table and its IDSTR column. saveRadio removes the station's old
 * row, makes room if needed and inserts a new one; recentlyRadios reads the rows back and deletes
 * those with an unusable id.
 */
#include "onlinelist/RecentRadioStore.h"

#include "library/DataPersistenceFactory.h"
#include "library/ResultSet.h"
#include "library/SqliteDataPersistence.h"
#include "library/TableCheck.h"
#include "platform/Clock.h"

void RecentRadioStore::createRecentRadioTable()
{
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT count(*) as TABLECOUNT from sqlite_master where tbl_name= 'RencentRadio'"));
    if (!rs || !rs->next() || rs->queryIntValue(QStringLiteral("TABLECOUNT")) < 1) {
        database()->executeUpdate(
            QStringLiteral("CREATE TABLE RencentRadio (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, "
                           "RadioID integer NOT NULL DEFAULT 0, RadioName TEXT NOT NULL DEFAULT '', "
                           "ClassID INTEGER NOT NULL DEFAULT -1, ClassName TEXT NOT NULL DEFAULT '', "
                           "Type INTEGER NOT NULL DEFAULT -1, Heat INTEGER NOT NULL DEFAULT -1, "
                           "ImageName TEXT NOT NULL DEFAULT '', Description TEXT NOT NULL DEFAULT '', "
                           "IsNew INTEGER NOT NULL DEFAULT 0, AddTime TEXT NOT NULL DEFAULT '', "
                           "SongOffset TEXT NOT NULL DEFAULT '', InsertTime REAL NOT NULL DEFAULT 0.0)"));
    }
    // The CREATE statement above has no IDSTR, so this step completes new tables as well as older
    // ones and must come after it. SQLite demands a non-null default for an added NOT NULL column;
    // existing rows get the empty text.
    if (!TableCheck::hasColumn(QStringLiteral("RencentRadio"), QStringLiteral("IDSTR")))
        database()->executeUpdate(QStringLiteral("alter table RencentRadio add IDSTR TEXT NOT NULL DEFAULT ''"));
}

int RecentRadioStore::recentRadioCount()
{
    auto rs = database()->executeQuery(QStringLiteral("SELECT count(*) as RECORDCOUNT from 'RencentRadio'"));
    // A failed query counts as 0, in which case saveRadio evicts nothing.
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("RECORDCOUNT")) : 0;
}

// Removes exactly one row: the lowest ID among those with the earliest InsertTime. Of (ID 4, time
// 10), (ID 5, time 10) and (ID 6, time 12), row 4 goes. On an empty table MIN gives NULL, which
// matches nothing.
bool RecentRadioStore::delEarlierRadioFromDB()
{
    return database()->executeUpdate(
        QStringLiteral("DELETE FROM RencentRadio WHERE ID = (SELECT MIN(ID) FROM RencentRadio WHERE InsertTime = "
                       "(SELECT MIN(InsertTime) FROM RencentRadio))"));
}

void RecentRadioStore::saveRadio(const RadioInfo& r)
{
    // Deleted before counting, so saving a station again evicts no other. With a full table of N,
    // a known station leaves N - 1 rows and nothing is evicted; a new one finds N, evicts the
    // oldest, and the insert restores N.
    database()->executeUpdate(QStringLiteral("DELETE FROM RencentRadio WHERE RadioID = ?"), {r.radioID});
    if (recentRadioCount() > kMaxStations - 1)
        delEarlierRadioFromDB();
    // Dividing by 1000.0 keeps the fraction, so 1500 ms is stored as 1.5. Whole seconds would make
    // more saves tie in the order by time.
    const double now = double(platform::Clock::shared()->nowMs()) / 1000.0;
    database()->executeUpdate(QStringLiteral("INSERT INTO RencentRadio(RadioID, RadioName, ClassID, ClassName, Type, "
                                             "Heat, ImageName, Description, IsNew, AddTime, SongOffset, InsertTime, "
                                             "IDSTR) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {r.radioID, r.name, r.classID, r.className, r.type, r.heat, r.imageName, r.description,
                               r.isNew ? 1 : 0, r.addTime, r.songOffset, now, r.radioIDStr});
}

QList<std::shared_ptr<RadioInfo>> RecentRadioStore::recentlyRadios()
{
    QList<std::shared_ptr<RadioInfo>> radios;
    // Saves within one clock tick share a time; the later row (higher ID) is the newer one.
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM RencentRadio ORDER BY InsertTime DESC, ID DESC"));
    // A failed query gives an empty list.
    while (rs && rs->next()) {
        auto r = std::make_shared<RadioInfo>();
        r->radioID = rs->queryIntValue(QStringLiteral("RadioID"));
        // Ids start at 1 here. A lower one is dropped from the result and deleted from the table,
        // along with other rows sharing that id.
        if (r->radioID < 1) {
            database()->executeUpdate(QStringLiteral("DELETE FROM RencentRadio WHERE RadioID = ?"), {r->radioID});
            continue;
        }
        r->name = rs->queryStringValue(QStringLiteral("RadioName"));
        r->classID = rs->queryIntValue(QStringLiteral("ClassID"));
        r->className = rs->queryStringValue(QStringLiteral("ClassName"));
        r->type = rs->queryIntValue(QStringLiteral("Type"));
        r->heat = rs->queryIntValue(QStringLiteral("Heat"));
        r->imageName = rs->queryStringValue(QStringLiteral("ImageName"));
        r->description = rs->queryStringValue(QStringLiteral("Description"));
        r->isNew = rs->queryBOOLValue(QStringLiteral("IsNew"));
        r->addTime = rs->queryStringValue(QStringLiteral("AddTime"));
        r->songOffset = rs->queryStringValue(QStringLiteral("SongOffset"));
        r->radioIDStr = rs->queryStringValue(QStringLiteral("IDSTR"));
        radios.append(r);
    }
    return radios;
}
