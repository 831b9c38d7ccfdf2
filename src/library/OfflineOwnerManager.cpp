/*
 * Stores a name, a path and a user ID for each offline copy and lists the copies that belong to
 * others. Adding and listing make the table first when it is missing; deleting runs its statement
 * directly. Listing builds a new SongInfo for each row found.
 */
#include "library/OfflineOwnerManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
void ensureOfflineOwnerTable()
{
    if (!OfflineOwnerManager::isHaveOfflineOwnerTable())
        OfflineOwnerManager::createOfflineOwnerTable();
}
}

bool OfflineOwnerManager::isHaveOfflineOwnerTable()
{
    return TableCheck::hasTable(QStringLiteral("offlinemusicowner"));
}

bool OfflineOwnerManager::createOfflineOwnerTable()
{
    return database()->executeUpdate(
        QStringLiteral("CREATE TABLE 'offlinemusicowner'  (musicname TEXT, musicpath TEXT, userID TEXT)"));
}

bool OfflineOwnerManager::addOfflinePath(const QString& path, const QString& ownerId, const QString& musicName)
{
    ensureOfflineOwnerTable();
    // The table has no key, so adding the same path twice leaves two rows, and the listing then
    // returns both.
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO offlinemusicowner (musicname, musicpath, userID) VALUES (?,?,?)"),
        {musicName, path, ownerId});
}

QList<SongInfoPtr> OfflineOwnerManager::allOfflinePathWithoutUserID(const QString& userId)
{
    ensureOfflineOwnerTable();
    QList<SongInfoPtr> songs;
    // In SQL a NULL userID is neither equal nor unequal to the bound ID, so such rows are left
    // out.
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM offlinemusicowner where userID <> ?"), {userId});
    while (rs && rs->next()) {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(rs->queryStringValue(QStringLiteral("musicname")));
        s->setSongURL(rs->queryStringValue(QStringLiteral("musicpath")));
        songs.append(s);
    }
    return songs;
}

bool OfflineOwnerManager::deleteAllOfflineOwnerRecord()
{
    return database()->exeTransactionCode(QStringLiteral("DELETE FROM 'offlinemusicowner'"));
}
