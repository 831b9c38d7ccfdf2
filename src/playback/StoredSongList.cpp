#include "playback/StoredSongList.h"

#include "library/DataPersistenceFactory.h"
#include "platform/Clock.h"

namespace {

// The columns are NOT NULL: an absent text goes in as the empty text.
QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

} // namespace

StoredSongList::StoredSongList(QString table, QString timeColumn, int typeDefault)
    : m_table(std::move(table))
    , m_timeColumn(std::move(timeColumn))
    , m_typeDefault(typeDefault)
{
}

void StoredSongList::openTable()
{
    if (isDBListExist())
        loadSongFromDB();
    else
        addDBList();
}

bool StoredSongList::isDBListExist() const
{
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT count(*) as TABLECOUNT from sqlite_master where tbl_name= ?"), {m_table});
    return rs && rs->next() && rs->queryIntValue(QStringLiteral("TABLECOUNT")) > 0;
}

bool StoredSongList::addDBList() const
{
    return database()->executeUpdate(
        QStringLiteral("CREATE TABLE %1 (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, FileName TEXT NOT NULL "
                       "DEFAULT '', FileType INTEGER NOT NULL DEFAULT %2, SongURL TEXT NOT NULL DEFAULT '', "
                       "FileHash TEXT NOT NULL DEFAULT '',FileDuration real NOT NULL DEFAULT 0, %3 real DEFAULT "
                       "0.0, Mp3FileSize REAL NOT NULL DEFAULT 0.0, M4aFileSize REAL NOT NULL DEFAULT 0.0, "
                       "FileSize REAL NOT NULL DEFAULT 0.0, BitRate INTEGER NOT NULL DEFAULT 0, SuperFileHash "
                       "TEXT NOT NULL DEFAULT '', SuperFileSize REAL NOT NULL DEFAULT 0.0)")
            .arg(m_table)
            .arg(m_typeDefault)
            .arg(m_timeColumn));
}

void StoredSongList::loadSongFromDB()
{
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 DESC, ID DESC").arg(m_table, m_timeColumn));
    if (!rs)
        return;
    QList<SongInfoPtr> loaded;
    while (rs->next()) {
        auto s = std::make_shared<SongInfo>();
        const QString name = rs->queryStringValue(QStringLiteral("FileName"));
        s->setFileName(name);
        s->setMusictitle(name);
        s->setDuration(rs->queryDoubleValue(QStringLiteral("FileDuration")));
        s->setStrFileHash(rs->queryStringValue(QStringLiteral("FileHash")));
        const qint32 type = rs->queryIntValue(QStringLiteral("FileType"));
        s->setSongType(type);
        s->setSongURL(rs->queryStringValue(QStringLiteral("SongURL")));
        s->setFileSize(rs->queryUnsignedIntValue(QStringLiteral("FileSize")));
        s->setM4aFileSize(rs->queryUnsignedIntValue(QStringLiteral("M4aFileSize")));
        s->setMp3FileSize(rs->queryUnsignedIntValue(QStringLiteral("Mp3FileSize")));
        s->setSuperMp3Size(rs->queryUnsignedIntValue(QStringLiteral("SuperFileSize")));
        s->setBitrate(quint16(rs->queryUnsignedIntValue(QStringLiteral("BitRate"))));
        s->setSuperMp3Hash(rs->queryStringValue(QStringLiteral("SuperFileHash")));
        s->setStoreType(storeTypeOf(type));
        loaded.append(s);
    }
    rs->close();
    clearAllSongs();
    addSongs(loaded);
}

qint32 StoredSongList::songIndexForFileName(const QString& name) const { return songInfoIndexForSongName(name); }

qint32 StoredSongList::indexForSongURL(const QString& url) const
{
    return url.isEmpty() ? -1 : songInfoIndexForURL(url);
}

bool StoredSongList::addItemToDB(const SongInfoPtr& s) const
{
    if (!s)
        return false;
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO %1(FileName, FileType, FileHash, FileDuration, %2, SongURL, FileSize, BitRate, "
                       "M4aFileSize, Mp3FileSize, SuperFileHash, SuperFileSize) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?)")
            .arg(m_table, m_timeColumn),
        {text(s->musictitle()), fileTypeOf(*s), text(s->strFileHash()), s->duration(),
         platform::Clock::shared()->nowSeconds(), text(s->songURL()), qint64(s->fileSize()), int(s->bitrate()),
         qint64(s->m4aFileSize()), qint64(s->mp3FileSize()), text(s->superMp3Hash()), qint64(s->superMp3Size())});
}

bool StoredSongList::delItemFromDB(const SongInfoPtr& s) const
{
    return s
        && database()->executeUpdate(QStringLiteral("DELETE FROM %1 WHERE SongURL = ?").arg(m_table),
                                     {text(s->songURL())});
}

QList<SongInfoPtr> StoredSongList::deleteRowsTogether(const QList<SongInfoPtr>& songs,
                                                      const std::function<bool(const SongInfoPtr&)>& deleteRows) const
{
    const QList<bool> done =
        database()->runEachInOneTransaction(int(songs.size()), [&](int i) { return deleteRows(songs.at(i)); });
    QList<SongInfoPtr> deleted;
    for (qsizetype i = 0; i < songs.size(); ++i)
        if (done.at(i))
            deleted.append(songs.at(i));
    return deleted;
}

bool StoredSongList::delAllItemFromDB() const
{
    return database()->executeUpdate(QStringLiteral("DELETE FROM %1").arg(m_table));
}
