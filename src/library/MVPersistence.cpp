/*
 * Stores music videos as rows of one table and builds MVList records back from them. The
 * constructor makes the table when it is missing, and adding a video checks again; the other
 * methods run their statement without that check.
 */
#include "library/MVPersistence.h"

#include "platform/Singleton.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

std::shared_ptr<MVPersistence> MVPersistence::shareInstance() { return platform::Singleton<MVPersistence>::shared(); }

MVPersistence::MVPersistence()
{
    if (!isDBListExist())
        addDBList();
}

bool MVPersistence::isDBListExist() { return TableCheck::hasTable(QStringLiteral("MVItemsTable")); }

bool MVPersistence::addDBList()
{
    return database()->executeUpdate(QStringLiteral(
        "CREATE TABLE MVItemsTable (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, SinerName TEXT NOT NULL DEFAULT '',"
        "  FileName TEXT NOT NULL DEFAULT '', FileDuration real NOT NULL DEFAULT 0, FileHash TEXT NOT NULL DEFAULT '', "
        "Description TEXT NOT NULL DEFAULT '', ImageURL TEXT NOT NULL DEFAULT '', MVHash TEXT NOT NULL DEFAULT '')"));
}

bool MVPersistence::addMVItem(const MVList& item, const QString& mvHash)
{
    // A video without a variant hash is refused before the table is touched.
    if (mvHash.isEmpty())
        return false;
    // The table may have been dropped with a replaced database file.
    if (!isDBListExist())
        addDBList();
    // The variant hash comes from the argument, not from item.mvHash. The publish time, new mark,
    // track and type have no column, so they come back from allMVItems with their defaults.
    return database()->executeUpdate(
        QStringLiteral("insert into MVItemsTable(SinerName, FileName, FileHash, Description, ImageURL,FileDuration, "
                       "MVHash) values(?,?,?,?,?,?,?)"),
        {item.singer, item.filename, item.hash, item.description, item.imgurl, item.timelength, mvHash});
}

QList<MVList> MVPersistence::allMVItems()
{
    QList<MVList> items;
    // ID grows with each insert, so descending order puts the latest video first.
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM MVItemsTable ORDER by ID DESC"));
    while (rs && rs->next()) {
        MVList item;
        item.singer = rs->queryStringValue(QStringLiteral("SinerName"));
        item.filename = rs->queryStringValue(QStringLiteral("FileName"));
        item.hash = rs->queryStringValue(QStringLiteral("FileHash"));
        item.description = rs->queryStringValue(QStringLiteral("Description"));
        item.imgurl = rs->queryStringValue(QStringLiteral("ImageURL"));
        item.timelength = rs->queryDoubleValue(QStringLiteral("FileDuration"));
        item.mvHash = rs->queryStringValue(QStringLiteral("MVHash"));
        items.append(item);
    }
    return items;
}

int MVPersistence::mvItemCount()
{
    auto rs = database()->executeQuery(QStringLiteral("SELECT count(*) as ITEM_COUNT FROM MVItemsTable"));
    // A failed query counts as 0, the same as an empty table.
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("ITEM_COUNT")) : 0;
}

bool MVPersistence::deleteMV(const QString& fileHash)
{
    // FileHash defaults to an empty string, so an empty argument could match every video stored
    // without a hash.
    if (fileHash.isEmpty())
        return false;
    // Matches the video's own hash, not the variant hash, and removes all rows that share it.
    return database()->executeUpdate(QStringLiteral("delete from MVItemsTable where FileHash = ?"), {fileHash});
}

// Only the rows go; the table stays, ready for the next insert.
bool MVPersistence::deleteAllMV() { return database()->executeUpdate(QStringLiteral("delete from MVItemsTable")); }
