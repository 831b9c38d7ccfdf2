/*
 * Keeps file name and hash pairs of music videos in a table that is made on first use. Names and
 * hashes are put in lower case both when stored and when searched, so lookups ignore the case of
 * the caller's text.
 */
#include "library/MVManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"
#include "platform/Clock.h"

#include <QDateTime>

namespace {
void ensureMVTable()
{
    // Asked before each statement, so the methods need no set-up call and still work when the
    // table has gone in the meantime.
    if (!MVManager::isHavaTable())
        MVManager::createTable();
}
}

bool MVManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("MVManager")); }

bool MVManager::createTable()
{
    return database()->executeUpdate(QStringLiteral("CREATE TABLE MVManager(filename Text,mvhash Text,date Text)"));
}

bool MVManager::deleteListByHash(const QString& hash)
{
    ensureMVTable();
    return database()->executeUpdate(QStringLiteral("DELETE FROM MVManager WHERE mvhash=?"), {hash.toLower()});
}

bool MVManager::createList(const QString& fileName, const QString& hash)
{
    ensureMVTable();
    const QString date = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs())
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Nothing checks for an earlier row, and the table has no unique column, so storing a name
    // twice leaves two rows.
    return database()->executeUpdate(QStringLiteral("INSERT INTO MVManager (filename, mvhash, date) VALUES (?,?,?)"),
                                     {fileName.toLower(), hash.toLower(), date});
}

QString MVManager::MVHash(const QString& fileName)
{
    ensureMVTable();
    QString hash;
    auto rs =
        database()->executeQuery(QStringLiteral("select mvhash from MVManager where filename=?"), {fileName.toLower()});
    // Each row overwrites the one before, so the last one read wins; without a row or a result the
    // hash stays null.
    while (rs && rs->next())
        hash = rs->queryStringValue(QStringLiteral("mvhash"));
    return hash;
}

bool MVManager::deleteListByFileName(const QString& fileName)
{
    ensureMVTable();
    return database()->executeUpdate(QStringLiteral("DELETE FROM MVManager WHERE filename=?"), {fileName.toLower()});
}
