/*
 * Keeps the time offset of each lyric file in a hash and writes changes through to an SQLite
 * table. The constructor either loads the rows of an existing table or creates the table. Adding
 * and cancelling work on both copies and then post the change notification, while reading an
 * offset looks in memory alone. A write that fails is logged and the change in memory stands, so
 * the two copies can differ until the table is loaded again.
 */
#include "lyrics/LyricShower.h"

#include "library/DataPersistenceFactory.h"
#include "library/ResultSet.h"
#include "library/SqliteDataPersistence.h"
#include "lyrics/LyricsLog.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedInstance.h"

namespace {

std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }

using LyricShowerInstance = platform::SharedInstance<LyricShower, LyricShower>;

} // namespace

std::shared_ptr<LyricShower> LyricShower::lyricShower()
{
    return LyricShowerInstance::get();
}

void LyricShower::reset()
{
    LyricShowerInstance::set(nullptr);
}

LyricShower::LyricShower()
{
    m_lyricDict.reserve(20);
    // A table created here has no rows yet, so loading is needed only when it was already there.
    if (isDBListExist())
        loadLyricInfoFromDB();
    else if (!addDBList())
        qCWarning(lcLyrics) << "cannot create the lyric offset table";
}

bool LyricShower::isDBListExist() const
{
    // Indexes of a table carry its name in tbl_name too, so the test is for more than zero, not
    // for exactly one. A failed query reads as no table, and the constructor then tries to create
    // it.
    auto rs = db()->executeQuery(
        QStringLiteral("SELECT count(*) as TABLECOUNT from sqlite_master where tbl_name= ?"), {QString::fromLatin1(kTable)});
    return rs && rs->next() && rs->queryIntValue(QStringLiteral("TABLECOUNT")) > 0;
}

bool LyricShower::addDBList() const
{
    // LyricFileName has no UNIQUE constraint; one row per name holds because addLyricAdjustInfo
    // looks for the name before it inserts.
    return db()->executeUpdate(
        QStringLiteral("CREATE TABLE %1 (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, LyricFileName TEXT NOT NULL "
                       "DEFAULT '', AdjustTimeLen real DEFAULT 0.0, Reserve1 TEXT NOT NULL DEFAULT '', Reserve2 real "
                       "NOT NULL DEFAULT 0.0)")
            .arg(QLatin1String(kTable)));
}

void LyricShower::loadLyricInfoFromDB()
{
    auto rs = db()->executeQuery(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(kTable)));
    if (!rs) {
        qCWarning(lcLyrics) << "cannot load the lyric offsets";
        return;
    }
    while (rs->next()) {
        LyricShowerData record{rs->queryStringValue(QStringLiteral("LyricFileName")),
                               rs->queryDoubleValue(QStringLiteral("AdjustTimeLen"))};
        // Rows without a name are skipped, and of two rows with the same name the later one read
        // wins.
        if (!record.lyricFileName.isEmpty())
            m_lyricDict.insert(record.lyricFileName, record);
    }
}

bool LyricShower::isDBItemExist(const QString& fileName) const
{
    // The file name is bound as a parameter, so quotes in it cannot break the statement; the text
    // pasted in is the constant table name.
    auto rs = db()->executeQuery(QStringLiteral("SELECT * FROM %1 WHERE LyricFileName = ?").arg(QLatin1String(kTable)),
                                 {fileName});
    return rs && rs->next();
}

bool LyricShower::addItemToDB(const LyricShowerData& record) const
{
    return db()->executeUpdate(
        QStringLiteral("INSERT INTO %1(LyricFileName, AdjustTimeLen) VALUES(?, ?)").arg(QLatin1String(kTable)),
        {record.lyricFileName, record.adjustTimeLen});
}

bool LyricShower::updateDBItem(const LyricShowerData& record) const
{
    return db()->executeUpdate(
        QStringLiteral("UPDATE %1 SET AdjustTimeLen = ? WHERE LyricFileName = ?").arg(QLatin1String(kTable)),
        {record.adjustTimeLen, record.lyricFileName});
}

bool LyricShower::deleteDBItem(const QString& fileName) const
{
    return db()->executeUpdate(QStringLiteral("DELETE FROM %1 WHERE LyricFileName = ?").arg(QLatin1String(kTable)),
                               {fileName});
}

void LyricShower::addLyricAdjustInfo(const QString& fileName, double change)
{
    if (fileName.isEmpty())
        return;
    // Acts only where the table and the dictionary agree about the name.
    if (isDBItemExist(fileName)) {
        auto it = m_lyricDict.find(fileName);
        if (it == m_lyricDict.end())
            return;
        // Changes add up: a stored 0.5 and a change of -0.2 give 0.3. The iterator points into the
        // dictionary, so the update and the notification below both carry the sum.
        it->adjustTimeLen += change;
        if (!updateDBItem(*it))
            qCWarning(lcLyrics) << "cannot store the lyric offset of" << fileName;
        notifyAdjustChange(*it);
        return;
    }
    if (m_lyricDict.contains(fileName))
        return;
    const LyricShowerData record{fileName, change};
    m_lyricDict.insert(fileName, record);
    if (!addItemToDB(record))
        qCWarning(lcLyrics) << "cannot store the lyric offset of" << fileName;
    notifyAdjustChange(record);
}

double LyricShower::lyricAdjustTimeLen(const QString& fileName) const
{
    // An unknown name yields a default record and so an offset of 0.
    return m_lyricDict.value(fileName).adjustTimeLen;
}

void LyricShower::cancelLyricAdjust(const QString& fileName)
{
    if (!fileName.isEmpty() && !deleteDBItem(fileName))
        qCWarning(lcLyrics) << "cannot remove the lyric offset of" << fileName;
    m_lyricDict.remove(fileName);
    notifyAdjustChange(std::nullopt);
}

void LyricShower::notifyAdjustChange(const std::optional<LyricShowerData>& record)
{
    QVariantMap info;
    if (record)
        info.insert(QStringLiteral("object"), record->toMap());
    platform::NotificationCenter::defaultCenter()->post(QString::fromLatin1(kChangeNotification), info);
}
