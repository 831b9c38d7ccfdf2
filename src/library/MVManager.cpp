#include "library/MVManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"
#include "platform/Clock.h"

#include <QDateTime>

namespace {
std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }
void ensure()
{
    if (!MVManager::isHavaTable())
        MVManager::createTable();
}
}

bool MVManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("MVManager")); }

bool MVManager::createTable()
{
    return db()->executeUpdate(QStringLiteral("CREATE TABLE MVManager(filename Text,mvhash Text,date Text)"));
}

bool MVManager::deleteListByHash(const QString& hash)
{
    ensure();
    return db()->executeUpdate(QStringLiteral("DELETE FROM MVManager WHERE mvhash=?"), {hash.toLower()});
}

bool MVManager::createList(const QString& fileName, const QString& hash)
{
    ensure();
    const QString date = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs())
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return db()->executeUpdate(QStringLiteral("INSERT INTO MVManager (filename, mvhash, date) VALUES (?,?,?)"),
                               {fileName.toLower(), hash.toLower(), date});
}

QString MVManager::MVHash(const QString& fileName)
{
    ensure();
    QString hash;
    auto rs = db()->executeQuery(QStringLiteral("select mvhash from MVManager where filename=?"), {fileName.toLower()});
    while (rs && rs->next())
        hash = rs->queryStringValue(QStringLiteral("mvhash"));
    return hash;
}

bool MVManager::deleteListByFileName(const QString& fileName)
{
    ensure();
    return db()->executeUpdate(QStringLiteral("DELETE FROM MVManager WHERE filename=?"), {fileName.toLower()});
}
