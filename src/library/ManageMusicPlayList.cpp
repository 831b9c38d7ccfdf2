/*
 * Runs the play-list operations as single SQL statements on the "playlist" table and joins its
 * entries to the all-music rows by path text. A list has no record of its own beyond its rows, so
 * renaming, deleting and the offline state work on every row with the name. Song listings go
 * through songsOf, which reads the entries, looks up each path and also deletes entries whose song
 * is gone, so a listing can write. A failed query reads like an empty result.
 */
#include "library/ManageMusicPlayList.h"

#include "library/DataPersistenceFactory.h"
#include "library/LibraryFlags.h"
#include "platform/Clock.h"

#include <QSet>

// Inserts the list row that lets a list exist before it has songs. The name is not checked here;
// IsCreated answers whether it is taken.
bool ManageMusicPlayList::CreateMusicListWithName(const QString& name)
{
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO playlist (listname, musicpath, listattribution) VALUES (?,?,?)"),
        {name, QString(), 1});
}

// Counts rows of either kind, so a list also exists through its song entries alone.
bool ManageMusicPlayList::IsCreated(const QString& name)
{
    auto rs = database()->executeQuery(QStringLiteral("SELECT COUNT(*) AS COMCOUNT  FROM playlist  where listname = ?"),
                                       {name});
    return rs && rs->next() && rs->queryIntValue(QStringLiteral("COMCOUNT")) != 0;
}

bool ManageMusicPlayList::ReListName(const QString& newName, const QString& oldName)
{
    return database()->executeUpdate(QStringLiteral("UPDATE playlist SET listname = ? WHERE listname = ?"),
                                     {newName, oldName});
}

bool ManageMusicPlayList::DeleteMusicListByName(const QString& name)
{
    return database()->executeUpdate(QStringLiteral("DELETE FROM playlist where listname = ?"), {name});
}

// The added time set here is what findMusicListInfoByListName sorts by. An entry already in the
// list is not looked for; MusicIdIsInPlaylist tells that beforehand.
bool ManageMusicPlayList::AddMusic(const QString& path, const QString& listName, int owner)
{
    return database()->executeUpdate(
        QStringLiteral("INSERT INTO playlist (listname, musicpath, listattribution, AddedTime) VALUES (?,?,?,?)"),
        {listName, path, owner, platform::Clock::shared()->nowSeconds()});
}

bool ManageMusicPlayList::DeleteMusic(const QString& path, const QString& listName)
{
    return database()->executeUpdate(QStringLiteral("DELETE FROM playlist where listname = ? AND  musicpath = ?"),
                                     {listName, path});
}

bool ManageMusicPlayList::DeleteMusic(const QString& path, const QString& fileHash, const QString& listName)
{
    // An empty hash must not reach the statement below: it could match the empty path of the list
    // row and delete that row as well.
    if (fileHash.isEmpty())
        return DeleteMusic(path, listName);
    return database()->executeUpdate(
        QStringLiteral("DELETE FROM playlist where listname = ? AND ( musicpath = ? OR musicpath = ?)"),
        {listName, path, fileHash});
}

bool ManageMusicPlayList::MusicIdIsInPlaylist(const QString& path, const QString& listName)
{
    auto rs = database()->executeQuery(
        QStringLiteral("select distinct listname from playlist where musicpath= ? AND listname = ?"), {path, listName});
    return rs && rs->next();
}

// The list row is not filtered out, so the set can hold an empty text beside the song paths.
QSet<QString> ManageMusicPlayList::musicPathsOfList(const QString& listName)
{
    QSet<QString> paths;
    auto rs = database()->executeQuery(QStringLiteral("select musicpath from playlist where listname = ?"), {listName});
    while (rs && rs->next())
        paths.insert(rs->queryStringValue(QStringLiteral("musicpath")));
    return paths;
}

// Works across all lists, unlike DeleteMusic, which stays within one.
bool ManageMusicPlayList::deleteMusicBymusicPath(const QString& path)
{
    return database()->executeUpdate(QStringLiteral("DELETE FROM playlist where musicpath = ?"), {path});
}

// The path condition leaves out the list row, so a list just created counts 0. Entries are
// counted, not distinct songs: a path entered twice counts 2 here but is listed once by songsOf.
int ManageMusicPlayList::findMusicListInfoCountByListName(const QString& name)
{
    auto rs = database()->executeQuery(
        QStringLiteral("SELECT count(*) as RECORDCOUNT FROM playlist where listname = ? and musicpath <> ''"), {name});
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("RECORDCOUNT")) : 0;
}

// An unknown list answers 0, the same as a stored state of 0.
int ManageMusicPlayList::findMusicListOfflineSateByName(const QString& name)
{
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM playlist where listname = ? limit 0,1"), {name});
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("offlineState")) : 0;
}

// Sets the state on all rows of the list, because the reader above takes whichever row comes
// first.
bool ManageMusicPlayList::updateMusicListOfflineStateByName(const QString& name, int state)
{
    return database()->executeUpdate(QStringLiteral("UPDATE playlist SET offlineState = ? WHERE listname = ?"),
                                     {state, name});
}

QStringList ManageMusicPlayList::findAllMusicListByOwer(int owner)
{
    QStringList names;
    auto rs =
        database()->executeQuery(QStringLiteral("select listname from playlist where listattribution=?"), {owner});
    while (rs && rs->next()) {
        const QString name = rs->queryStringValue(QStringLiteral("listname"));
        // Each entry repeats its list's name: a list row and three songs of one owner give four
        // rows but one name.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

ManageAllMusicPtr ManageMusicPlayList::findMusicByMusicId(const QString& path)
{
    auto rs = database()->executeQuery(ManageAllMusic::allMusicSql("SELECT * FROM %1 where musicpath = ?"), {path});
    return rs && rs->next() ? ManageAllMusic::rowFromResult(*rs) : nullptr;
}

// Turns play-list rows into all-music rows in the order of the query, which must select musicpath.
// With deleteOnlyWhenWritten, entries without a library row are kept until g_isFinishedWriteBase
// is true; without it they are deleted at once.
QList<ManageAllMusicPtr> ManageMusicPlayList::songsOf(const QString& sql, const QVariantList& args,
                                                      bool deleteOnlyWhenWritten)
{
    QList<ManageAllMusicPtr> songs;
    QSet<QString> seen;
    auto rs = database()->executeQuery(sql, args);
    while (rs && rs->next()) {
        const QString path = rs->queryStringValue(QStringLiteral("musicpath"));
        // Skips the list row with its empty path, and any other text of up to five characters,
        // before the lookup could treat it as a lost song and delete it.
        if (path.size() <= 5)
            continue;
        if (ManageAllMusicPtr row = findMusicByMusicId(path)) {
            // For the paths A, B, A the result is A, B: the first occurrence decides the place.
            if (!seen.contains(path)) {
                seen.insert(path);
                songs.append(row);
            }
        } else if (!deleteOnlyWhenWritten || g_isFinishedWriteBase) {
            // The song left the library; while an import writes it may only be on its way back.
            deleteMusicBymusicPath(path);
        }
    }
    return songs;
}

QList<ManageAllMusicPtr> ManageMusicPlayList::findMusicListInfoByListName(const QString& name)
{
    return songsOf(QStringLiteral("SELECT * FROM playlist where listname = ? order by AddedTime DESC, rowid DESC"), {name}, true);
}

// Passes false, so lost entries go even during an import, and sets no order.
QList<ManageAllMusicPtr> ManageMusicPlayList::findMusicListInfoByListName(const QString& name, int owner)
{
    return songsOf(QStringLiteral("SELECT * FROM playlist where listname = ? and listattribution = ?"), {name, owner},
                   false);
}

// Keyed by path, so of several rows with the same path the last one read stays.
QMap<QString, ManageAllMusicPtr> ManageMusicPlayList::createAllMusic()
{
    QMap<QString, ManageAllMusicPtr> all;
    auto rs = database()->executeQuery(ManageAllMusic::allMusicSql("SELECT * FROM '%1'"));
    while (rs && rs->next()) {
        ManageAllMusicPtr row = ManageAllMusic::rowFromResult(*rs);
        if (!row->MusicPath().isNull())
            all.insert(row->MusicPath(), row);
    }
    return all;
}

int ManageMusicPlayList::findOwerByListName(const QString& name)
{
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM playlist where listname = ?"), {name});
    while (rs && rs->next()) {
        const int owner = rs->queryIntValue(QStringLiteral("listattribution"));
        // Rows marked -1 are passed over: owners -1, 1 give 1. The closing 0 is also the code of
        // device lists, so an unknown name looks like one of those.
        if (owner != -1)
            return owner;
    }
    return 0;
}

bool ManageMusicPlayList::DeleteMusicIpodList()
{
    return database()->executeUpdate(QStringLiteral("DELETE FROM playlist where listattribution = 0"));
}

bool ManageMusicPlayList::isInArray(const QStringList& array, const QString& text) { return array.contains(text); }
