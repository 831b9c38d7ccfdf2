#include "library/SingerPicManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }
void ensure()
{
    if (!SingerPicManager::isHavaTable())
        SingerPicManager::createTable();
}
}

bool SingerPicManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("SingerPicManager")); }

bool SingerPicManager::createTable()
{
    return db()->executeUpdate(QStringLiteral("CREATE TABLE SingerPicManager(singername Text,lovalVersion Text)"));
}

bool SingerPicManager::createList(const QString& singerName, const QString& pictureURL)
{
    ensure();
    const QString name = singerName.toLower();
    const QString fileName = QString(pictureURL).remove(QLatin1Char('/'));
    auto rs = db()->executeQuery(
        QStringLiteral("SELECT count(*) as COMCOUNT from SingerPicManager where singername= ?"), {name});
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0)
        return db()->executeUpdate(QStringLiteral("UPDATE SingerPicManager SET lovalVersion=? where singername=?"),
                                   {fileName, name});
    return db()->executeUpdate(QStringLiteral("INSERT INTO SingerPicManager (singername, lovalVersion) VALUES (?,?)"),
                               {name, fileName});
}

QString SingerPicManager::LocalVerSion(const QString& singerName)
{
    ensure();
    QString fileName;
    auto rs = db()->executeQuery(QStringLiteral("select lovalVersion from SingerPicManager where singername=?"),
                                 {singerName.toLower()});
    while (rs && rs->next())
        fileName = rs->queryStringValue(QStringLiteral("lovalVersion"));
    return fileName;
}

bool SingerPicManager::deleteLocalVer(const QString& fileName)
{
    ensure();
    return db()->executeUpdate(QStringLiteral("DELETE FROM SingerPicManager WHERE lovalVersion=?"),
                               {fileName.toLower()});
}
