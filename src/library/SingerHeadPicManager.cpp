/*
 * Stores a picture URL for each singer under the lower-cased name; saving, looking up and deleting
 * all lower the name first, so letter case doesn't matter. Those three also make the table when it
 * is missing. Saving replaces the old row inside a transaction.
 */
#include "library/SingerHeadPicManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/SqliteConnection.h"
#include "library/TableCheck.h"

#include <atomic>

namespace {
// Once true, the table check is skipped, so a table dropped or a database swapped later goes
// unnoticed until resetTableFlag() is called.
std::atomic<bool> g_tableFound{false};
void ensureSingerHeadPicTable()
{
    if (!SingerHeadPicManager::isHavaTable())
        SingerHeadPicManager::createTable();
}
}

bool SingerHeadPicManager::isHavaTable()
{
    // Only success is remembered. A miss is checked again on the next call, which is how a table
    // just made by createTable() is noticed.
    if (!g_tableFound && TableCheck::hasTable(QStringLiteral("SingerHeadPicManager")))
        g_tableFound = true;
    return g_tableFound;
}

void SingerHeadPicManager::resetTableFlag() { g_tableFound = false; }

bool SingerHeadPicManager::createTable()
{
    return database()->executeUpdate(
        QStringLiteral("CREATE TABLE SingerHeadPicManager(singername Text,headpicurl Text)"));
}

bool SingerHeadPicManager::SaveSingerName(const QString& singerName, const QString& headPicURL)
{
    ensureSingerHeadPicTable();
    // An empty URL is refused, so saving one can't wipe the URL already stored.
    if (singerName.isEmpty() || headPicURL.isEmpty())
        return false;
    // The table has no key to replace on, so the singer's old row goes first; otherwise every
    // save would add a row.
    const QString name = singerName.toLower();
    // The insert runs only if the delete succeeded, and the lambda's result reports both steps as
    // one.
    return database()->runInTransaction([&](SqliteConnection& c) {
        return c.exec(QStringLiteral("DELETE FROM SingerHeadPicManager WHERE singername = ?"), {name})
            && c.exec(QStringLiteral("insert into SingerHeadPicManager(singername,headpicurl) values(?,?);"),
                      {name, headPicURL});
    });
}

QString SingerHeadPicManager::UrlWithSingerName(const QString& singerName)
{
    ensureSingerHeadPicTable();
    QString url;
    auto rs = database()->executeQuery(QStringLiteral("select headpicurl from SingerHeadPicManager where singername=?"),
                                       {singerName.toLower()});
    // With several rows for a name the last one read wins; no row or a failed query leaves a null
    // QString.
    while (rs && rs->next())
        url = rs->queryStringValue(QStringLiteral("headpicurl"));
    return url;
}

bool SingerHeadPicManager::DeleteSingerName(const QString& singerName)
{
    ensureSingerHeadPicTable();
    return database()->executeUpdate(QStringLiteral("DELETE FROM SingerHeadPicManager WHERE singername = ?"),
                                     {singerName.toLower()});
}
