/*
 * Reads and writes the song rows of one SQLite table, where musicattribution tells the origins
 * apart: the queries here use 0 for device songs, 1 for local files and 3 for offline ones.
 * Lookups bind their values and turn a matching row into either a ManageAllMusic row or a
 * MusicInfo record. Yes/no and count questions go through exists and countOf, where a failed query
 * reads as no or as 0. Writes either go through database() or, in the methods ending in On, run on
 * a connection the caller passes, so that several can share one transaction. An insert takes its
 * values from a NewRow, whose fields, argument list and statement columns must stay in step.
 */
#include "library/ManageAllMusic.h"

#include "library/DataPersistenceFactory.h"
#include "library/SqliteConnection.h"
#include "library/SqliteStatement.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "ui/AlertView.h"

namespace {

const QString kUnknownSinger = QStringLiteral("未知");
// The slashes on both sides keep a folder such as "MyShareSongs" from matching when this is used
// inside a LIKE pattern.
const QString kShareSongsDir = QStringLiteral("/ShareSongs/");
const char* const kDeleteByAttribution = "DELETE FROM '%1' WHERE musicattribution = ?";

// The column names a caller may pass in as text. A name cannot be bound like a value and has to be
// written into the statement, so isColumn checks it against this list first.
const QStringList& columns()
{
    static const QStringList names = {
        QStringLiteral("musicname"),   QStringLiteral("singer"),        QStringLiteral("albumname"),
        QStringLiteral("musicpath"),   QStringLiteral("singerpicpath"), QStringLiteral("musichash"),
        QStringLiteral("musicid"),     QStringLiteral("musictime"),     QStringLiteral("musicattribution"),
        QStringLiteral("filesize"),    QStringLiteral("bitrate"),       QStringLiteral("Mp3FileSize"),
        QStringLiteral("M4aFileSize"), QStringLiteral("AddedTime"),     QStringLiteral("SuperMp3FileSize"),
        QStringLiteral("SuperMp3Hash")};
    return names;
}

// A single quote doubled, as texts were once written into statements.
QString quoteDoubled(const QString& s) { return QString(s).replace(QLatin1Char('\''), QLatin1String("''")); }

// Escapes the LIKE wildcards of a text that must match literally.
QString likeLiteral(const QString& s)
{
    // The backslash is escaped too, being the escape character itself: "50%_a" becomes "50\%\_a".
    // The result only works in a LIKE that carries ESCAPE '\'; without that clause the added
    // backslashes would be matched as text.
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

ManageAllMusic::ManageAllMusic(const QString& musicName, const QString& singer, const QString& albumName,
                               const QString& musicPath, const QString& musicHash, qint32 musicId, double musicTime,
                               qint32 musicAttribution, double fileSize, qint32 bitRate, double mp3FileSize,
                               double m4aFileSize, const QString& superHash, double superSize)
    : m_musicname(musicName)
    , m_singer(singer)
    , m_albumname(albumName)
    , m_musicpath(musicPath)
    , m_musichash(musicHash)
    , m_musicid(musicId)
    , m_musictime(musicTime)
    , m_musicattribution(musicAttribution)
    , m_filesize(fileSize)
    , m_bitrate(bitRate)
    , m_mp3Filesize(mp3FileSize)
    , m_m4aFilesize(m4aFileSize)
    , m_superHash(superHash)
    , m_superSize(superSize)
{
}

QString ManageAllMusic::allmusicTableName() { return QStringLiteral("allmusic"); }

// Fills %1 with the table name. A text that also holds %2 needs a second arg() on the result, as
// the lookups by column do. LIKE patterns are bound as values, so their percent signs never pass
// through arg() here.
QString ManageAllMusic::allMusicSql(const char* text) { return QString::fromUtf8(text).arg(allmusicTableName()); }

// Case is ignored, as SQLite ignores it in column names: "MusicName" passes as well as
// "musicname".
bool ManageAllMusic::isColumn(const QString& name) { return columns().contains(name, Qt::CaseInsensitive); }

QString ManageAllMusic::displayTitle(const QString& singer, const QString& songName)
{
    // An empty singer, the text "(null)" and the unknown-singer text itself all end as the song
    // name alone: singer "A" and song "B" give "A - B", while singer "(null)" gives "B".
    QString shown = singer.isEmpty() ? kUnknownSinger : singer;
    if (shown == QLatin1String("(null)"))
        shown = kUnknownSinger;
    return shown == kUnknownSinger ? songName : QStringLiteral("%1 - %2").arg(shown, songName);
}

ManageAllMusicPtr ManageAllMusic::rowFromResult(const ResultSet& rs)
{
    // The arguments go by position, and int and double convert into each other silently, so a
    // swapped pair would compile and mix up the fields. The hash of the high-quality file comes
    // before its size, as in the constructor.
    return std::make_shared<ManageAllMusic>(
        rs.queryStringValue(QStringLiteral("musicname")), rs.queryStringValue(QStringLiteral("singer")),
        rs.queryStringValue(QStringLiteral("albumname")), rs.queryStringValue(QStringLiteral("musicpath")),
        rs.queryStringValue(QStringLiteral("musichash")), rs.queryIntValue(QStringLiteral("musicid")),
        rs.queryDoubleValue(QStringLiteral("musictime")), rs.queryIntValue(QStringLiteral("musicattribution")),
        rs.queryDoubleValue(QStringLiteral("filesize")), rs.queryIntValue(QStringLiteral("bitrate")),
        rs.queryDoubleValue(QStringLiteral("Mp3FileSize")), rs.queryDoubleValue(QStringLiteral("M4aFileSize")),
        rs.queryStringValue(QStringLiteral("SuperMp3Hash")), rs.queryDoubleValue(QStringLiteral("SuperMp3FileSize")));
}

MusicInfoPtr ManageAllMusic::recordFromResult(const ResultSet& rs)
{
    // The setters run in a needed order: the song URL, the file name and the title are derived
    // from the file URL, song name and artist already set on the record.
    auto m = std::make_shared<MusicInfo>();
    m->setAlbum(rs.queryStringValue(QStringLiteral("albumname")));
    m->setArtist(rs.queryStringValue(QStringLiteral("singer")));
    m->setSongName(rs.queryStringValue(QStringLiteral("musicname")));
    m->setDuration(rs.queryDoubleValue(QStringLiteral("musictime")));
    m->setFileURL(rs.queryStringValue(QStringLiteral("musicpath")));
    m->setSongURL(m->fileURL());
    m->setStrFileHash(rs.queryStringValue(QStringLiteral("musichash")));
    m->setFileSize(rs.queryUnsignedIntValue(QStringLiteral("filesize")));
    // The column is read as an int and narrowed to 16 bits, so a value above 65535 would wrap.
    m->setBitrate(quint16(rs.queryIntValue(QStringLiteral("bitrate"))));
    m->setFileName(m->songName());
    m->setStoreType(2);
    m->setMp3FileSize(rs.queryUnsignedIntValue(QStringLiteral("Mp3FileSize")));
    m->setM4aFileSize(rs.queryUnsignedIntValue(QStringLiteral("M4aFileSize")));
    m->setMusictitle(displayTitle(m->artist(), m->songName()));
    return m;
}

MusicInfoPtr ManageAllMusic::createMusicInfoByPath(const QString& path)
{
    auto rs = database()->executeQuery(allMusicSql("SELECT * FROM '%1' where musicpath = ?"), {path});
    if (!rs || !rs->next())
        return nullptr;
    MusicInfoPtr m = recordFromResult(*rs);
    // The record differs from that of the other lookups in three fields: no song URL, store type 0
    // instead of 2, and a title without the singer.
    m->setSongURL(QString());
    m->setStoreType(0);
    m->setMusictitle(m->songName());
    return m;
}

MusicInfoPtr ManageAllMusic::createMusicInfoKey(const QString& column, const QString& value)
{
    // An unknown column gives null before any statement is built, which keeps arbitrary text out
    // of the SQL.
    if (!isColumn(column))
        return nullptr;
    // allMusicSql has already used up %1, so this arg() fills %2 with the column name. SQLite's
    // built-in upper() folds ASCII letters only: other letters must match in their own case.
    auto rs =
        database()->executeQuery(allMusicSql("SELECT * FROM '%1' where upper(%2) = upper(?)").arg(column), {value});
    return rs && rs->next() ? recordFromResult(*rs) : nullptr;
}

// Several rows may share a hash or a name while their files lie in different folders, so the rows
// are walked until a path contains the marker. The marker test is case-sensitive and finds the
// text anywhere in the path. The where text is joined into the statement as it stands and must
// hold exactly one placeholder, for value.
MusicInfoPtr ManageAllMusic::firstWithMarker(const QString& where, const QString& value, const QString& marker)
{
    auto rs = database()->executeQuery(allMusicSql("SELECT * FROM '%1' where ") + where, {value});
    while (rs && rs->next()) {
        if (rs->queryStringValue(QStringLiteral("musicpath")).contains(marker))
            return recordFromResult(*rs);
    }
    return nullptr;
}

MusicInfoPtr ManageAllMusic::createLocalMusicByHash(const QString& hash)
{
    // The folder name in the path decides here, not musicattribution, which
    // isLocalMusicExistByHash tests instead; the two can differ for the same hash.
    return firstWithMarker(QStringLiteral("upper(musichash) = upper(?)"), hash, QStringLiteral("mxmusic"));
}

MusicInfoPtr ManageAllMusic::createLocalMusicByName(const QString& name)
{
    return firstWithMarker(QStringLiteral("musicname = ?"), name, QStringLiteral("mxmusic"));
}

MusicInfoPtr ManageAllMusic::createShareSongByName(const QString& name)
{
    // Shared songs are matched by name without regard to ASCII case, while the local and offline
    // lookups by name need the exact case.
    return firstWithMarker(QStringLiteral("upper(musicname) = upper(?)"), name, QStringLiteral("ShareSongs"));
}

MusicInfoPtr ManageAllMusic::createOfflineMusicByName(const QString& name)
{
    return firstWithMarker(QStringLiteral("musicname = ?"), name, QStringLiteral("mxofflinemusic"));
}

qint32 ManageAllMusic::findMusicIDbyPath(const QString& path)
{
    auto rs = database()->executeQuery(allMusicSql("SELECT * FROM '%1' where  musicpath= ?"), {path});
    // -1 stands for no row or a failed query. 0 cannot serve for that, since the inserts below
    // write 0 as the musicid.
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("musicid")) : -1;
}

ManageAllMusicPtr ManageAllMusic::find(qint32 musicId)
{
    auto rs = database()->executeQuery(allMusicSql("select * FROM '%1' WHERE musicid = ?"), {musicId});
    if (rs && rs->next())
        return rowFromResult(*rs);
    // The alert is a view: it is made on the main thread, whichever thread asked.
    platform::performOnMain([] {
        auto* alert = new ui::AlertView(QStringLiteral("Error"), QStringLiteral("Can not find!"), nullptr,
                                        QStringLiteral("OK"));
        // The alert is deleted here only when show() returns false; after a successful show() it
        // must stay alive while on screen.
        if (!alert->show())
            delete alert;
    });
    return nullptr;
}

bool ManageAllMusic::exists(const QString& text, const QVariantList& args)
{
    // Only the presence of a first row counts, so no value is read. A query that fails gives false
    // as well, and callers cannot tell it from a missing song.
    auto rs = database()->executeQuery(text, args);
    return rs && rs->next();
}

bool ManageAllMusic::isLocalMusicExistByHash(const QString& hash)
{
    return exists(allMusicSql("SELECT * FROM '%1' where upper(musichash) = upper(?) and musicattribution = 1"), {hash});
}

bool ManageAllMusic::isOfflineMusicExistByHash(const QString& hash)
{
    return exists(allMusicSql("SELECT * FROM '%1' where upper(musichash) = upper(?) and musicattribution = 3"), {hash});
}

bool ManageAllMusic::isLocalMusicExistByHash(const QString& hash, const QString& path)
{
    // Both must fit the same row: a copy of the song under another path does not count. The hash
    // ignores ASCII case, the path does not.
    return exists(allMusicSql("SELECT * FROM '%1' where upper(musichash) = upper(?) and musicpath = ? and "
                              "musicattribution = 1"),
                  {hash, path});
}

bool ManageAllMusic::isLocalMusicExistByPath(const QString& path)
{
    return exists(allMusicSql("SELECT * FROM '%1' where musicpath = ? and musicattribution = 1"), {path});
}

bool ManageAllMusic::isiPodMusicExistByPath(const QString& path)
{
    return exists(allMusicSql("SELECT * FROM '%1' where upper(musicpath) = upper(?) and musicattribution = 0"), {path});
}

bool ManageAllMusic::isLocalMusicExistByFileName(const QString& name)
{
    return exists(allMusicSql("SELECT * FROM '%1' where musicname = ? and musicattribution = 1"), {name});
}

bool ManageAllMusic::isLocalMusicExist(const QString& name)
{
    // Local and offline rows both count here, unlike isLocalMusicExistByFileName, which accepts
    // attribution 1 alone. The brackets are needed, since AND binds tighter than OR and the name
    // would otherwise not apply to offline rows.
    return exists(allMusicSql("SELECT * FROM '%1' where musicname = ? and (musicattribution = 1 or "
                              "musicattribution = 3)"),
                  {name});
}

bool ManageAllMusic::isLocalMusicExistByLikeName(const QString& tail)
{
    // The leading % lets any root stand before the tail: "/a.mp3" finds "/x/mxmusic/a.mp3". LIKE
    // ignores ASCII case by default, while the = of isLocalMusicExistByPath does not.
    return exists(allMusicSql("SELECT * FROM '%1' where musicpath like ? and musicattribution = 1"),
                  {QLatin1Char('%') + tail});
}

bool ManageAllMusic::isMusicExist(const QString& column, const QString& value)
{
    if (!isColumn(column))
        return false;
    return exists(allMusicSql("SELECT * FROM '%1' where %2 = ?").arg(column), {value});
}

// The column must be the alias given in the statement's AS clause, because the value is read by
// name. 0 means a count of zero, no row or a failed query.
int ManageAllMusic::countOf(const QString& text, const QString& column, const QVariantList& args)
{
    auto rs = database()->executeQuery(text, args);
    return rs && rs->next() ? rs->queryIntValue(column) : 0;
}

int ManageAllMusic::count()
{
    return countOf(allMusicSql("SELECT COUNT(*) AS COMCOUNT  FROM '%1'"), QStringLiteral("COMCOUNT"));
}

int ManageAllMusic::iPodcount()
{
    return countOf(allMusicSql("SELECT COUNT(*) AS COMCOUNT  FROM '%1' where musicattribution = 0"),
                   QStringLiteral("COMCOUNT"));
}

int ManageAllMusic::findMusicCountByOwer(int code)
{
    return countOf(allMusicSql("SELECT count(*) as RECORDCOUNT FROM '%1' where musicattribution = ?"),
                   QStringLiteral("RECORDCOUNT"), {code});
}

int ManageAllMusic::findDownLoadedMusicCount()
{
    // Local rows also include songs in the shared folder; the pattern leaves those out, so the
    // count holds only the other local files.
    return countOf(allMusicSql("SELECT count(*) as RECORDCOUNT FROM '%1' where musicattribution = 1 AND "
                               "musicpath not like ?"),
                   QStringLiteral("RECORDCOUNT"), {QStringLiteral("%Documents/ShareSongs%")});
}

int ManageAllMusic::findCountBySinger()
{
    // Each different spelling of a singer counts once. COUNT(DISTINCT) skips NULL, but an empty
    // text counts as one more singer.
    return countOf(allMusicSql("SELECT COUNT(distinct singer) AS COMCOUNT FROM '%1' "), QStringLiteral("COMCOUNT"));
}

int ManageAllMusic::MuID()
{
    // Without device songs the answer is 0 and the maximum is not asked for. Otherwise the maximum
    // is taken over all rows, whatever their origin.
    if (iPodcount() == 0)
        return 0;
    return countOf(allMusicSql("SELECT max(musicid) AS idd FROM '%1'"), QStringLiteral("idd"));
}

namespace {

// Fifteen columns but fourteen placeholders: musicid is the literal 0 after the hash. insertArgs
// must list its values in this order and leave the id out.
const char* kInsert = "INSERT INTO '%1' (musicname, singer, albumname, musicpath, musichash, "
                      "musicid,musictime,musicattribution,filesize,bitrate,Mp3FileSize,M4aFileSize,AddedTime,"
                      "SuperMp3Hash,SuperMp3FileSize) VALUES (?,?,?,?,?,0,?,?,?,?,?,?,?,?,?)";

const QString& insertSql()
{
    // Built on the first call and kept, as the table name does not change. C++ makes the
    // initialisation of a local static safe when several threads arrive at once.
    static const QString text = ManageAllMusic::allMusicSql(kInsert);
    return text;
}

QVariantList insertArgs(const ManageAllMusic::NewRow& r)
{
    // AddedTime is held in seconds with a fraction: a file date of 1500 ms since the epoch is
    // stored as 1.5. A row without a valid date gets the current time.
    const double added = r.modifiedDate.isValid() ? r.modifiedDate.toMSecsSinceEpoch() / 1000.0
                                                  : platform::Clock::shared()->nowSeconds();
    return {r.musicName, r.singer,  r.albumName,   r.musicPath,   r.musicHash, r.musicTime,    r.musicAttribution,
            r.fileSize,  r.bitRate, r.mp3FileSize, r.m4aFileSize, added,       r.superMp3Hash, r.superMp3FileSize};
}

} // namespace

ManageAllMusic::NewRow ManageAllMusic::NewRow::ofSong(const MusicInfo& m, const QString& path, int origin,
                                                      const QDateTime& modified)
{
    // The values fill NewRow by position, so their order must follow its fields. The path is a
    // parameter of its own, which lets the caller store a place other than the song's file URL.
    return {m.songName(),
            m.artist(),
            m.album(),
            path,
            QLatin1String(""),
            m.duration(),
            origin,
            double(m.fileSize()),
            m.bitrate(),
            double(m.mp3FileSize()),
            double(m.m4aFileSize()),
            modified,
            m.superMp3Hash(),
            double(m.superMp3Size())};
}

bool ManageAllMusic::createWithMusicName(const NewRow& row)
{
    return database()->executeUpdate(insertSql(), insertArgs(row));
}

bool ManageAllMusic::addMusicWithTransaction(const NewRow& row)
{
    return database()->exeTransactionCode(insertSql(), insertArgs(row));
}

bool ManageAllMusic::insertOn(SqliteConnection& connection, const NewRow& row)
{
    // Runs on the caller's connection and so becomes part of a transaction already open there;
    // replaceSongFileOn and insertSongsOn rely on this.
    return connection.exec(insertSql(), insertArgs(row));
}

// A song finished again (its file deleted behind the library's back, a task of the same song and
// kind kept from an earlier run, a high-quality song whose row holds the standard hash) or under
// a new home gained a second row for one file: the local music list showed it twice and its count
// grew with each download.
bool ManageAllMusic::replaceSongFileOn(SqliteConnection& connection, const NewRow& row)
{
    static const QString kFolder = QStringLiteral("/mxmusic/");
    QString sql = allMusicSql("DELETE FROM '%1' WHERE musicattribution = 1 AND (musicpath = ?");
    QVariantList args{row.musicPath};
    // The tail from "/mxmusic/" on finds the same file under any root: for "/new/mxmusic/a_b.mp3"
    // the pattern is "%/mxmusic/a\_b.mp3", which also removes the row of "/old/mxmusic/a_b.mp3".
    // Without the escape the underscore would match any character and take "aXb.mp3" with it. A
    // path outside that folder is compared whole.
    if (const qsizetype at = row.musicPath.indexOf(kFolder); at >= 0) {
        sql += QStringLiteral(" OR musicpath LIKE ? ESCAPE '\\'");
        args << QLatin1Char('%') + likeLiteral(row.musicPath.mid(at));
    }
    // Closes the bracket opened before the path test. It keeps the OR within the attribution test,
    // so device and offline rows of the same path stay.
    sql += QLatin1Char(')');
    // The insert runs only when the delete went through, so a failed delete does not lead to a
    // second row. The delete alone is not undone here; that is up to the transaction the caller
    // runs.
    return connection.exec(sql, args) && insertOn(connection, row);
}

bool ManageAllMusic::replaceSongFile(const NewRow& row)
{
    // Runs both steps in one transaction, and the result of the lambda tells it whether they
    // succeeded.
    return database()->runInTransaction([&row](SqliteConnection& c) { return replaceSongFileOn(c, row); });
}

namespace {

// The insert of a song that holds no sizes and no high-quality hash, as a device song: the
// values that are the same on every such row are the statement's own.
const char* kInsertPlain = "INSERT INTO '%1' (musicname, singer, albumname, musicpath, musichash, "
                           "musicid,musictime,musicattribution,filesize,bitrate,Mp3FileSize,M4aFileSize,AddedTime,"
                           "SuperMp3Hash,SuperMp3FileSize) VALUES (?1,?2,?3,?4,'',0,?5,?6,0,0,0,0,?7,'',0)";

bool holdsNoSizes(const MusicInfo& m)
{
    // All six values must be zero or empty. The plain insert writes fixed zeros in their place, so
    // a song with only a bitrate of 320, say, would lose it there.
    return m.fileSize() == 0 && m.bitrate() == 0 && m.mp3FileSize() == 0 && m.m4aFileSize() == 0
        && m.superMp3Size() == 0 && m.superMp3Hash().isEmpty();
}

} // namespace

// Returns the number of rows written, which can be less than the number of songs: a failed row is
// passed over and the loop goes on. The list must hold no null pointers and stopped must be
// callable, as both are used unchecked.
int ManageAllMusic::insertSongsOn(SqliteConnection& connection, const QList<MusicInfoPtr>& songs, int origin,
                                  const std::function<bool()>& stopped)
{
    static const QString plainSql = allMusicSql(kInsertPlain);
    SqliteStatement plain(connection, plainSql);
    // The origin is the same for the whole batch, so it is bound once, ahead of the loop. The
    // other six places are bound for each song, and this one has to keep its value between runs.
    plain.bindInt(6, origin);
    const std::shared_ptr<platform::Clock> clock = platform::Clock::shared();
    int written = 0;
    for (const MusicInfoPtr& m : songs) {
        // Asked before each song, so a stop takes effect between rows. Rows already written stay
        // on the connection, and the count covers them.
        if (stopped())
            break;
        if (!holdsNoSizes(*m)) {
            // Songs with sizes take the general insert. The invalid date makes insertArgs use the
            // current time, which matches what the plain statement binds below.
            written += insertOn(connection, NewRow::ofSong(*m, m->fileURL(), origin, QDateTime())) ? 1 : 0;
            continue;
        }
        const bool ran = plain.run([&](SqliteStatement& s) {
            return s.bindText(1, m->songName()) && s.bindText(2, m->artist()) && s.bindText(3, m->album())
                && s.bindText(4, m->fileURL()) && s.bindDouble(5, m->duration())
                && s.bindDouble(7, clock->nowSeconds());
        });
        written += ran ? 1 : 0;
    }
    return written;
}

bool ManageAllMusic::upDataMusicName(const QString& name, const QString& singer, const QString& album,
                                     const QString& path, const QString& hash, qint32 musicId, double musicTime)
{
    // The id is bound last because its placeholder stands in the WHERE clause, although it comes
    // before the time in the parameter list. Sizes, bitrate and attribution are left as they were.
    return database()->executeUpdate(allMusicSql("UPDATE '%1' SET musicname = ?, singer = ?, albumname = ?, "
                                                 "musicpath = ?, musichash = ?, musictime = ? where musicid = ?"),
                                     {name, singer, album, path, hash, musicTime, musicId});
}

bool ManageAllMusic::upDataMusicArtist(const QString& path, const QString& singer)
{
    // Every row with this path gets the singer, whatever its origin.
    return database()->executeUpdate(allMusicSql("UPDATE '%1' SET singer = ? where musicpath = ?"), {singer, path});
}

bool ManageAllMusic::deleteOfflineMusic(const QString& name)
{
    return database()->executeUpdate(allMusicSql("DELETE FROM '%1' WHERE musicname = ? AND musicattribution = 3"),
                                     {name});
}

bool ManageAllMusic::deleteMusic(qint32 musicId)
{
    return database()->executeUpdate(allMusicSql("DELETE FROM '%1' WHERE musicid = ?"), {musicId});
}

bool ManageAllMusic::deleteAllIPodMusic() { return deleteMusicByAttributionID(OriginDevice); }

bool ManageAllMusic::deleteMusicByAttributionID(int code)
{
    return database()->executeUpdate(allMusicSql(kDeleteByAttribution), {code});
}

bool ManageAllMusic::deleteMusicByAttributionOn(SqliteConnection& connection, int code)
{
    // Same statement as deleteMusicByAttributionID, but on a given connection, so that clearing an
    // origin and filling it again can be one transaction.
    return connection.exec(allMusicSql(kDeleteByAttribution), {code});
}

bool ManageAllMusic::deleteMusicByName(const QString& name)
{
    return database()->executeUpdate(allMusicSql("DELETE FROM '%1' WHERE musicname = ?"), {name});
}

bool ManageAllMusic::deleteMusicByPath(const QString& path)
{
    return database()->executeUpdate(allMusicSql("DELETE FROM '%1' WHERE musicpath = ?"), {path});
}

bool ManageAllMusic::deleteLocalMusicByPath(const QString& path)
{
    return database()->executeUpdate(allMusicSql("DELETE FROM '%1' WHERE musicpath = ? AND musicattribution = 1"),
                                     {path});
}

// Gives one flag for each path, in the order of the paths. A failure that leaves the transaction
// open costs only its own path: with three paths and the second failing, the flags are true,
// false, true.
QList<bool> ManageAllMusic::deleteLocalMusicByPaths(const QStringList& paths)
{
    // One statement kept prepared and bound by its own type for the whole batch: a statement
    // looked up, its values turned into a list and bound anew for each path took half a second
    // for thirty thousand songs.
    QList<bool> kept(paths.size(), false);
    const bool committed = database()->runInTransaction([&](SqliteConnection& c) {
        SqliteStatement byPath(c, allMusicSql("DELETE FROM '%1' WHERE musicpath = ?1 AND musicattribution = 1"));
        for (qsizetype i = 0; i < paths.size(); ++i) {
            kept[i] = byPath.run([&](SqliteStatement& s) { return s.bindText(1, paths.at(i)); });
            // SQLite ends the transaction itself on some failures: what went before is undone.
            if (!kept[i] && !c.inTransaction())
                return false;
        }
        return true;
    });
    // An empty list has nothing to report, so it gives no warning even if the transaction failed.
    if (!committed && !paths.isEmpty()) {
        qWarning("Library: the rows of %d deleted songs were not deleted", int(paths.size()));
        // Flags set before the failure stand for deletes that did not last, so all of them are
        // turned back to false.
        kept.fill(false);
    }
    return kept;
}

bool ManageAllMusic::deleteLocalMusicByName(const QString& name)
{
    // The path may hold the name as written or with its quotes doubled (older rows).
    return database()->executeUpdate(
        allMusicSql("DELETE FROM '%1' WHERE (musicpath like ? ESCAPE '\\' OR musicpath like ? ESCAPE '\\') "
                    "AND musicattribution = 1 AND musicname = ? AND musicpath like ?"),
        {QStringLiteral("%%1%").arg(likeLiteral(name)), QStringLiteral("%%1%").arg(likeLiteral(quoteDoubled(name))),
         name, QStringLiteral("%%1%").arg(kShareSongsDir)});
}

namespace {
// One text for the three methods below, which differ only in how it is run. The attribution test
// spares device and offline rows even if their path contains the folder.
const char* kDeleteShared = "DELETE FROM '%1' WHERE (musicpath like ? AND musicattribution = 1)";
}

bool ManageAllMusic::deleteAllOldShareSongs()
{
    return database()->executeUpdate(allMusicSql(kDeleteShared), {QStringLiteral("%%1%").arg(kShareSongsDir)});
}

bool ManageAllMusic::deleteAllOldShareSongsWithTransaction()
{
    return database()->exeTransactionCode(allMusicSql(kDeleteShared), {QStringLiteral("%%1%").arg(kShareSongsDir)});
}

bool ManageAllMusic::deleteAllOldShareSongsOn(SqliteConnection& connection)
{
    return connection.exec(allMusicSql(kDeleteShared), {QStringLiteral("%%1%").arg(kShareSongsDir)});
}

bool ManageAllMusic::createAllmusicTable()
{
    // There is no IF NOT EXISTS, so the statement fails when the table is already there. The NOT
    // NULL columns carry defaults, which lets an insert leave them out, and musicid is an ordinary
    // column that SQLite neither fills in nor keeps unique.
    return database()->executeUpdate(allMusicSql(
        "CREATE TABLE '%1' (musicname TEXT, singer TEXT, albumname TEXT, musicpath TEXT, singerpicpath TEXT,"
        "musichash TEXT,musicid INTEGER,musictime DOUBLE, musicattribution INTEGER NOT NULL  DEFAULT 0, filesize "
        "real not null default 0.0, bitrate integer not null default 0, Mp3FileSize REAL NOT NULL DEFAULT 0.0, "
        "M4aFileSize REAL NOT NULL DEFAULT 0.0, AddedTime REAL NOT NULL DEFAULT 0.0)"));
}
