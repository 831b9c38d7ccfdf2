/*
 * Remembers, for each singer, the file name made from a picture URL, in the column lovalVersion.
 * Storing and looking up use the lower-cased singer name, so they must go on treating it alike.
 * The table is made on demand before each of these steps.
 */
#include "library/SingerPicManager.h"

#include "library/DataPersistenceFactory.h"
#include "library/TableCheck.h"

namespace {
void ensureSingerPicTable()
{
    if (!SingerPicManager::isHavaTable())
        SingerPicManager::createTable();
}
}

bool SingerPicManager::isHavaTable() { return TableCheck::hasTable(QStringLiteral("SingerPicManager")); }

bool SingerPicManager::createTable()
{
    return database()->executeUpdate(
        QStringLiteral("CREATE TABLE SingerPicManager(singername Text,lovalVersion Text)"));
}

bool SingerPicManager::createList(const QString& singerName, const QString& pictureURL)
{
    ensureSingerPicTable();
    const QString name = singerName.toLower();
    // Works on a copy, as remove() changes the string in place. "pics/ab/c.jpg" becomes
    // "picsabc.jpg"; the letter case is kept.
    const QString fileName = QString(pictureURL).remove(QLatin1Char('/'));
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT count(*) as COMCOUNT from SingerPicManager where singername= ?"), {name});
    // The table has no key to replace on, so the count chooses between update and insert. A failed
    // count leads to the insert.
    if (rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0)
        return database()->executeUpdate(
            QStringLiteral("UPDATE SingerPicManager SET lovalVersion=? where singername=?"), {fileName, name});
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO SingerPicManager (singername, lovalVersion) VALUES (?,?)"), {name, fileName});
}

QString SingerPicManager::LocalVerSion(const QString& singerName)
{
    ensureSingerPicTable();
    QString fileName;
    auto rs = database()->executeQuery(QStringLiteral("select lovalVersion from SingerPicManager where singername=?"),
                                       {singerName.toLower()});
    // The last row read wins when a name has several; no row leaves the null QString.
    while (rs && rs->next())
        fileName = rs->queryStringValue(QStringLiteral("lovalVersion"));
    return fileName;
}

bool SingerPicManager::deleteLocalVer(const QString& fileName)
{
    ensureSingerPicTable();
    return database()->executeUpdate(QStringLiteral("DELETE FROM SingerPicManager WHERE lovalVersion=?"),
                                     {fileName.toLower()});
}
