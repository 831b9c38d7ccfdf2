#include "library/OfflineOwnerManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }
void ensure()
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
    return db()->executeUpdate(
        QStringLiteral("CREATE TABLE 'offlinemusicowner'  (musicname TEXT, musicpath TEXT, userID TEXT)"));
}

bool OfflineOwnerManager::addOfflinePath(const QString& path, const QString& ownerId, const QString& musicName)
{
    ensure();
    return db()->executeUpdate(
        QStringLiteral("INSERT INTO offlinemusicowner (musicname, musicpath, userID) VALUES (?,?,?)"),
        {musicName, path, ownerId});
}

QList<SongInfoPtr> OfflineOwnerManager::allOfflinePathWithoutUserID(const QString& userId)
{
    ensure();
    QList<SongInfoPtr> songs;
    auto rs = db()->executeQuery(QStringLiteral("SELECT * FROM offlinemusicowner where userID <> ?"), {userId});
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
    return db()->exeTransactionCode(QStringLiteral("DELETE FROM 'offlinemusicowner'"));
}
