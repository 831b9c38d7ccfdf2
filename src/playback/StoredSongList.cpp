#include "playback/StoredSongList.h"

#include "library/DataPersistenceFactory.h"
#include "platform/Clock.h"

#include <QSet>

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
    if (isDBListExist()) {
        m_tableMade = true;
        loadSongFromDB();
    } else {
        m_tableMade = addDBList();
    }
}

// A table the disk refused when the list was made (a full disk then) is made at the next add:
// the list would otherwise keep none of the songs added for the rest of the run.
bool StoredSongList::tableMade() const
{
    if (!m_tableMade && (isDBListExist() || addDBList()))
        m_tableMade = true;
    return m_tableMade;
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
    if (!s || !tableMade())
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

namespace {

// The entries of a list by one of their keys, each key's entries in list order; an entry taken
// is passed over by the lookups after it.
class EntriesByKey {
public:
    using Key = QString (*)(const SongInfo&);
    EntriesByKey(const QList<SongInfoPtr>& entries, Key key)
        : m_key(key)
    {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i))
                if (const QString k = key(*entries.at(i)); !k.isEmpty())
                    m_entries[k].append(i);
    }
    // The first entry not yet taken with the song's key, taken now; -1 when none.
    qsizetype take(const SongInfo& song, QList<bool>& taken)
    {
        const QString k = m_key(song);
        const auto found = k.isEmpty() ? m_entries.end() : m_entries.find(k);
        if (found == m_entries.end())
            return -1;
        const QList<qsizetype>& at = found.value();
        qsizetype& next = m_next[k];
        while (next < at.size() && taken.at(at.at(next)))
            ++next;
        if (next == at.size())
            return -1;
        taken[at.at(next)] = true;
        return at.at(next);
    }

private:
    Key m_key;
    QHash<QString, QList<qsizetype>> m_entries;
    QHash<QString, qsizetype> m_next;
};

// The keys as the lookups compare them (an empty key finds nothing): URLs as they stand, an
// empty one finding nothing; hashes without regard to case; file names as they stand, an empty
// one finding the empty names, a missing one nothing.
QString urlKey(const SongInfo& s) { return s.songURL(); }
QString hashKey(const SongInfo& s) { return s.strFileHash().toCaseFolded(); }
QString fileNameKey(const SongInfo& s)
{
    const QString name = s.fileName();
    return name.isNull() ? QString() : u'/' + name;
}

} // namespace

void StoredSongList::deleteSongsTogether(const QList<SongInfoPtr>& songs,
                                         const std::function<bool(const SongInfoPtr&)>& deleteRows, bool byFileName)
{
    // The table mirrors the list: a song that no entry has by any key has no row either, and its
    // statement is not run. Ten thousand songs deleted from the library scanned the table once
    // each, for the few among them that the list holds.
    QSet<QString> held;
    {
        QMutexLocker lock(&m_songsLock);
        for (const SongInfoPtr& entry : std::as_const(m_songs)) {
            if (!entry)
                continue;
            held << QLatin1Char('u') + urlKey(*entry) << QLatin1Char('h') + hashKey(*entry);
            if (byFileName)
                held << QLatin1Char('n') + fileNameKey(*entry);
        }
    }
    const auto listed = [&](const SongInfo& song) {
        const QString url = urlKey(song), hash = hashKey(song), name = byFileName ? fileNameKey(song) : QString();
        return (!url.isEmpty() && held.contains(QLatin1Char('u') + url))
            || (!hash.isEmpty() && held.contains(QLatin1Char('h') + hash))
            || (!name.isNull() && held.contains(QLatin1Char('n') + name));
    };
    QList<qsizetype> doomed;
    for (qsizetype i = 0; i < songs.size(); ++i)
        if (songs.at(i) && listed(*songs.at(i)))
            doomed << i;
    const QList<bool> rowsGone = database()->runStepsInTransaction(
        int(doomed.size()), [&](int i) { return deleteRows(songs.at(doomed.at(i))); });
    QList<bool> kept(songs.size(), false);
    for (qsizetype i = 0; i < doomed.size(); ++i)
        kept[doomed.at(i)] = rowsGone.at(i);
    QMutexLocker lock(&m_songsLock);
    QList<bool> taken(m_songs.size(), false);
    EntriesByKey byURL(m_songs, urlKey), byHash(m_songs, hashKey), byName(m_songs, fileNameKey);
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (!kept.at(i))
            continue;
        if (byURL.take(*songs.at(i), taken) < 0 && byHash.take(*songs.at(i), taken) < 0 && byFileName)
            byName.take(*songs.at(i), taken);
    }
    qsizetype at = 0;
    m_songs.removeIf([&](const SongInfoPtr&) { return taken.at(at++); });
}

bool StoredSongList::delAllItemFromDB() const
{
    return database()->executeUpdate(QStringLiteral("DELETE FROM %1").arg(m_table));
}
