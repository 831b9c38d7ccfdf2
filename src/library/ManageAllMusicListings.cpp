// The listings of the all-music table: many rows at once as lists or maps of records.
#include "library/AppSongLists.h"
#include "library/DataPersistenceFactory.h"
#include "library/ManageAllMusic.h"
#include "library/SongShareMgr.h"
#include "library/TableCheck.h"

#include "foundation/MXCommonTools.h"

#include <QFile>

QList<ManageAllMusicPtr> ManageAllMusic::rowsOf(const QString& text, const QVariantList& args)
{
    QList<ManageAllMusicPtr> rows;
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(text, args);
    while (rs && rs->next())
        rows.append(rowFromResult(*rs));
    return rows;
}

QList<ManageAllMusicPtr> ManageAllMusic::findMusicBy(const QString& column, const QString& value)
{
    if (!isColumn(column))
        return {};
    return rowsOf(allMusicSql("SELECT * FROM '%1' where %2 = ?").arg(column), {value});
}

QList<ManageAllMusicPtr> ManageAllMusic::findMusicByOwer(int code)
{
    return rowsOf(allMusicSql("SELECT * FROM '%1' where musicattribution = ?"), {code});
}

QMap<QString, MusicInfoPtr> ManageAllMusic::findMusicsONIpadByOwer(int code)
{
    QMap<QString, MusicInfoPtr> result;
    QMap<QString, MusicInfoPtr> downloaded;
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        allMusicSql("SELECT * FROM '%1' where musicattribution = ?"), {code});
    while (rs && rs->next()) {
        MusicInfoPtr m = recordFromResult(*rs);
        m->setMusicId(QString::number(rs->queryIntValue(QStringLiteral("musicid"))));
        m->setSuperMp3Hash(rs->queryStringValue(QStringLiteral("SuperMp3Hash")));
        m->setSuperMp3Size(rs->queryUnsignedIntValue(QStringLiteral("SuperMp3FileSize")));

        const QString path = m->fileURL();
        if (path.isNull())
            continue;
        result.insert(path, m);
        if (code == OriginProgramFile && !path.contains(SongShareMgr::kShareSongsFolder))
            downloaded.insert(path, m);
    }
    // The dictionary takes the rows read only now, in one step: held over the read, the lock
    // kept every other taker waiting on the database (the main thread's counts among them) for
    // the whole read of a library of tens of thousands of songs.
    const auto lists = AppSongLists::instance();
    QMutexLocker lock(&lists->downloadListLock());
    if (code == OriginDevice)
        lists->musicList() = result;
    else if (code == OriginProgramFile)
        lists->downloadMusicList() = std::move(downloaded);
    return result;
}

QList<SongInfoPtr> ManageAllMusic::songFiles(const QString& text, bool keepSharedSongs)
{
    QList<SongInfoPtr> songs;
    songs.reserve(100);
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(text);
    while (rs && rs->next()) {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(rs->queryStringValue(QStringLiteral("musicname")));
        s->setSongURL(rs->queryStringValue(QStringLiteral("musicpath")));
        s->setStrFileHash(rs->queryStringValue(QStringLiteral("musichash")));
        s->setStoreType(2);
        s->setDuration(rs->queryDoubleValue(QStringLiteral("musictime")));
        s->setFileSize(rs->queryUnsignedIntValue(QStringLiteral("filesize")));
        s->setBitrate(quint16(rs->queryIntValue(QStringLiteral("bitrate"))));
        s->setMp3FileSize(rs->queryUnsignedIntValue(QStringLiteral("Mp3FileSize")));
        s->setM4aFileSize(rs->queryUnsignedIntValue(QStringLiteral("M4aFileSize")));
        s->setSuperMp3Hash(rs->queryStringValue(QStringLiteral("SuperMp3Hash")));
        s->setSuperMp3Size(rs->queryUnsignedIntValue(QStringLiteral("SuperMp3FileSize")));
        s->setMusictitle(s->fileName());

        const QString url = s->songURL();
        if (url.contains(SongShareMgr::kShareSongsFolder)) {
            if (!keepSharedSongs)
                continue;
            // A shared song stored under an earlier home moves to the current folder.
            const QString rerooted = MXCommonTools::shareMusicPathName(url);
            if (!rerooted.isNull() && !QFile::exists(rerooted)) {
                const QString unquoted = QString(rerooted).replace(QLatin1String("''"), QLatin1String("'"));
                if (QFile::exists(unquoted))
                    s->setSongURL(unquoted);
            }
        }
        songs.append(s);
    }
    return songs;
}

namespace {
const char* kWithAddTime = "SELECT * FROM '%1' where musicattribution = 1 and addedtime > 0.0 "
                           "ORDER BY AddedTime DESC";
const char* kWithoutAddTime = "SELECT * FROM '%1' where musicattribution = 1 and AddedTime = 0.0";
const char* kEverySongFile = "SELECT * FROM '%1' where musicattribution = 1";

// The add time is a column of the start-up's schema steps, and a screen may list the songs of a
// file they have not yet reached (the first start's prepared file among them). Until then no
// song has a time, just as none has once the column arrives with its default of 0; an empty
// text asks nothing.
bool hasAddTime() { return TableCheck::hasColumn(ManageAllMusic::allmusicTableName(), QStringLiteral("AddedTime")); }
QString withAddTime() { return hasAddTime() ? ManageAllMusic::allMusicSql(kWithAddTime) : QString(); }
QString withoutAddTime() { return ManageAllMusic::allMusicSql(hasAddTime() ? kWithoutAddTime : kEverySongFile); }
} // namespace

QList<SongInfoPtr> ManageAllMusic::allCacheSongsDesHasingAddTime() { return songFiles(withAddTime(), true); }
QList<SongInfoPtr> ManageAllMusic::allCacheSongsNoAddTime() { return songFiles(withoutAddTime(), true); }
QList<SongInfoPtr> ManageAllMusic::downLoadedSongsDesHasingAddTime() { return songFiles(withAddTime(), false); }
QList<SongInfoPtr> ManageAllMusic::downLoadedSongsNoAddTime() { return songFiles(withoutAddTime(), false); }
