/*
 * Checks the allmusic table, its lookups, listings and deletes, and the search for a local copy of
 * an online song, against a real SQLite database in a temporary home. Rows mostly go in through
 * the insert helper, then a static call is compared with what the table or the files hold. Origin
 * 1 stands for the program's own files, 0 for device songs and 3 for offline ones, and the folder
 * in the path separates downloads from shared songs. Most tests open their own database first,
 * because the static calls work on the one currently open. The clock is shared by the whole
 * process, so tests that replace it put it back.
 */
#include "LibraryDb.h"

#include "foundation/MXCommonTools.h"
#include "library/AppSongLists.h"
#include "library/CacheDBManager.h"
#include "library/ManageAllMusic.h"
#include "library/SqliteConnection.h"
#include "platform/AppHome.h"
#include "platform/ManualClock.h"
#include "support/LogCapture.h"
#include "ui/UiFixture.h"

#include <QDir>
#include <QScopeGuard>

namespace {

// Size and bit rate are fixed so that lookups can be checked against them, such as the 3000000 in
// the hash test. With addedSeconds at 0 the date stays unset and the row is stamped with the
// current clock time, so an undated row cannot be made this way. A value of 100 becomes 100000 ms
// and is stored as 100.
bool insert(const QString& name, const QString& singer, const QString& path, const QString& hash, int origin,
            double addedSeconds = 0)
{
    ManageAllMusic::NewRow r;
    r.musicName = name;
    r.singer = singer;
    r.musicPath = path;
    r.musicHash = hash;
    r.musicAttribution = origin;
    r.fileSize = 3000000;
    r.bitRate = 128;
    if (addedSeconds > 0)
        r.modifiedDate = QDateTime::fromMSecsSinceEpoch(qint64(addedSeconds * 1000));
    return ManageAllMusic::createWithMusicName(r);
}

// Opening for writing creates an empty file, or empties an existing one, but does not create
// folders, hence the mkpath first.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

TEST(AllMusic, QuotesAreStoredAndMatchedLiterally)
{
    LibraryDb lib;
    // Spliced into a statement between quotes, this name would end the text and run the DROP. The
    // tableExists check at the end would then fail.
    const QString name = QStringLiteral("Don't stop'); DROP TABLE allmusic; --");
    ASSERT_TRUE(insert(name, {}, QStringLiteral("/d/Documents/mxofflinemusic/x.mp3"), {}, 3));
    EXPECT_TRUE(ManageAllMusic::isLocalMusicExist(name));
    EXPECT_TRUE(ManageAllMusic::createOfflineMusicByName(name));
    EXPECT_TRUE(ManageAllMusic::deleteOfflineMusic(name));
    EXPECT_FALSE(ManageAllMusic::isLocalMusicExist(name));
    EXPECT_TRUE(LibraryDb::db()->tableExists(QStringLiteral("allmusic")));
}

TEST(AllMusic, CallerColumnNamesMustBeColumns)
{
    LibraryDb lib;
    ASSERT_TRUE(insert(QStringLiteral("a"), {}, QStringLiteral("/p"), QStringLiteral("h"), 1));
    // The stored name is a and the key asks for A, so this lookup ignores case.
    EXPECT_TRUE(ManageAllMusic::createMusicInfoKey(QStringLiteral("musicname"), QStringLiteral("A")));
    EXPECT_EQ(ManageAllMusic::findMusicBy(QStringLiteral("musicpath"), QStringLiteral("/p")).size(), 1);
    // Put between the brackets of an upper() call, this text would read upper(1) = upper(1) or
    // upper(musicname), which is true for the stored row. An empty result shows that the name was
    // refused as a column.
    EXPECT_FALSE(
        ManageAllMusic::createMusicInfoKey(QStringLiteral("1) = upper(1) or upper(musicname"), QStringLiteral("x")));
    EXPECT_TRUE(ManageAllMusic::findMusicBy(QStringLiteral("1=1 or musicname"), QStringLiteral("x")).isEmpty());
    // The two dashes would turn the rest of the statement into a comment and leave a condition
    // that holds for the stored row.
    EXPECT_FALSE(ManageAllMusic::isMusicExist(QStringLiteral("1=1 --"), QStringLiteral("x")));
}

TEST(AllMusic, HashLookupNeedsTheDownloadFolder)
{
    LibraryDb lib;
    ASSERT_TRUE(
        insert(QStringLiteral("off"), {}, QStringLiteral("/d/mxofflinemusic/o.mp3"), QStringLiteral("ABCD"), 3));
    // The hash matches apart from case, but the row lies in the offline folder with origin 3, so
    // it does not count. The row added next has the same hash in mxmusic and is found.
    EXPECT_FALSE(ManageAllMusic::createLocalMusicByHash(QStringLiteral("abcd")));
    ASSERT_TRUE(insert(QStringLiteral("dl"), QStringLiteral("S"), QStringLiteral("/d/mxmusic/dl.mp3"),
                       QStringLiteral("ABCD"), 1));
    MusicInfoPtr found = ManageAllMusic::createLocalMusicByHash(QStringLiteral("abcd"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->songName(), QStringLiteral("dl"));
    EXPECT_EQ(found->musictitle(), QStringLiteral("S - dl"));
    EXPECT_EQ(found->storeType(), 2);
    EXPECT_EQ(found->fileSize(), 3000000u);
}

TEST(AllMusic, LikeNameMatchesPathEnds)
{
    LibraryDb lib;
    struct Case {
        QString path;
        int origin;
        // Expected result: case does not matter, but the path must end in the name, so a trailing
        // .tmp rules it out, and a device row with origin 0 does not count.
        bool found;
    } cases[] = {{QStringLiteral("/x/abc.mp3"), 1, true},
                 {QStringLiteral("/x/ABC.MP3"), 1, true},
                 {QStringLiteral("/x/abc.mp3.tmp"), 1, false},
                 {QStringLiteral("/x/abc.mp3"), 0, false}};
    for (const Case& c : cases) {
        ManageAllMusic::deleteMusicByPath(c.path);
        // Each case must see its own row alone. Otherwise /x/abc.mp3 from the first case would
        // still answer for the .tmp path in the third.
        LibraryDb::db()->executeUpdate(QStringLiteral("DELETE FROM allmusic"));
        ASSERT_TRUE(insert(QStringLiteral("n"), {}, c.path, {}, c.origin));
        EXPECT_EQ(ManageAllMusic::isLocalMusicExistByLikeName(QStringLiteral("abc.mp3")), c.found)
            << c.path.toStdString();
    }
}

TEST(AllMusic, InsertTimesCountsAndDeletes)
{
    LibraryDb lib;
    // The clock counts milliseconds and AddedTime seconds, so 1700000000000 is stored as
    // 1700000000 for the row without a date.
    auto clock = std::make_shared<platform::ManualClock>(1700000000000);
    platform::Clock::setInstance(clock);
    ASSERT_TRUE(insert(QStringLiteral("now"), {}, QStringLiteral("/a"), {}, 1));
    ASSERT_TRUE(insert(QStringLiteral("dated"), {}, QStringLiteral("/b"), {}, 1, 100));
    platform::Clock::setInstance(nullptr);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT AddedTime FROM allmusic WHERE musicname = 'now'")), 1700000000);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT AddedTime FROM allmusic WHERE musicname = 'dated'")), 100);
    // Inserts write the id 0 for every row, so musicid does not tell songs apart.
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM allmusic WHERE musicid = 0")), 2);
    // A path without a row gives -1, which cannot be confused with the id 0 that stored rows
    // carry.
    EXPECT_EQ(ManageAllMusic::findMusicIDbyPath(QStringLiteral("/none")), -1);
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(3), 0);
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(1), 2);
    EXPECT_TRUE(ManageAllMusic::deleteLocalMusicByPath(QStringLiteral("/a")));
    EXPECT_EQ(ManageAllMusic::count(), 1);
}

TEST(AllMusic, DeleteSharedSongByNameLeavesTheDownload)
{
    LibraryDb lib;
    ASSERT_TRUE(insert(QStringLiteral("X"), {}, QStringLiteral("/h/Documents/ShareSongs/X.mp3"), {}, 1));
    // Same name and origin as the row above; the folder alone tells the download from the shared
    // song, and the delete by name has to go by it.
    ASSERT_TRUE(insert(QStringLiteral("X"), {}, QStringLiteral("/h/Documents/mxmusic/X.mp3"), {}, 1));
    // The path holds two quote characters, stored as they stand, while the name holds one. The
    // delete must still find this row by its name.
    ASSERT_TRUE(insert(QStringLiteral("it's"), {}, QStringLiteral("/h/Documents/ShareSongs/it''s.mp3"), {}, 1));
    EXPECT_TRUE(ManageAllMusic::deleteLocalMusicByName(QStringLiteral("X")));
    EXPECT_TRUE(ManageAllMusic::deleteLocalMusicByName(QStringLiteral("it's")));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM allmusic")), 1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM allmusic WHERE musicpath LIKE '%mxmusic%'")), 1);
}

TEST(AllMusic, SongFileListingsOrderAndShareSongs)
{
    LibraryDb lib;
    ASSERT_TRUE(insert(QStringLiteral("old"), {}, QStringLiteral("/h/Documents/mxmusic/old.mp3"), {}, 1, 100));
    ASSERT_TRUE(insert(QStringLiteral("new"), {}, QStringLiteral("/h/Documents/mxmusic/new.mp3"), {}, 1, 200));
    // The insert helper cannot store a zero time, since 0 there means the current time, so the row
    // is made undated afterwards.
    LibraryDb::db()->executeUpdate(QStringLiteral("UPDATE allmusic SET AddedTime = 0 WHERE musicname = 'old'"));
    // The stored path belongs to another home and has a doubled quote. The listing has to give the
    // path under the current documents folder with a single quote, where the file is created
    // below.
    ASSERT_TRUE(
        insert(QStringLiteral("shared"), {}, QStringLiteral("/earlier/Documents/ShareSongs/it''s.mp3"), {}, 1, 150));
    touch(platform::AppHome::documentsPath() + QStringLiteral("/ShareSongs/it's.mp3"));

    const QList<SongInfoPtr> all = ManageAllMusic::allCacheSongsDesHasingAddTime();
    // The dated songs come newest first: new with 200, then shared with 150. The undated old is
    // left to the listing without add time.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->fileName(), QStringLiteral("new"));
    EXPECT_EQ(all[1]->songURL(), platform::AppHome::documentsPath() + QStringLiteral("/ShareSongs/it's.mp3"));
    EXPECT_EQ(ManageAllMusic::allCacheSongsNoAddTime().size(), 1);
    // Only new counts here: old has no time, and shared lies outside the download folder.
    EXPECT_EQ(ManageAllMusic::downLoadedSongsDesHasingAddTime().size(), 1);
}

// A screen may list the songs of the prepared file before the start-up's schema steps reach it:
// it gets what the steps leave (no song with an add time, every file without one), and SQLite is
// never asked for a column the file does not have yet.
TEST(AllMusic, SongFileListingsBeforeTheSchemaSteps)
{
    const struct {
        const char* name;
        QList<SongInfoPtr> (*listing)();
        const char* expected;
    } cases[] = {
        {"all, dated", &ManageAllMusic::allCacheSongsDesHasingAddTime, ""},
        {"all, undated", &ManageAllMusic::allCacheSongsNoAddTime, "dl sh"},
        {"downloaded, dated", &ManageAllMusic::downLoadedSongsDesHasingAddTime, ""},
        {"downloaded, undated", &ManageAllMusic::downLoadedSongsNoAddTime, "dl"},
    };
    LibraryDb lib(LibraryDb::Start::OpenedOnly);
    // Plain SQL naming three columns lets the rows go in before the schema steps have run. The
    // device row dev must not turn up in a listing, and none of the rows gets an add time, so the
    // expected names hold on both passes.
    ASSERT_TRUE(LibraryDb::db()->executeUpdate(
        QStringLiteral("INSERT INTO allmusic (musicname, musicpath, musicattribution) VALUES "
                       "('dl', '/h/Documents/mxmusic/dl.mp3', 1), ('sh', '/h/Documents/ShareSongs/sh.mp3', 1), "
                       "('dev', 'ipod-library://1', 0)")));
    const auto names = [](const QList<SongInfoPtr>& songs) {
        QStringList found;
        for (const auto& song : songs)
            found << song->fileName();
        found.sort();
        return found.join(QLatin1Char(' ')).toStdString();
    };
    LogCapture log("mubix.library");
    // The pass before the steps has to come first, because the same database is then brought up to
    // date for the second.
    for (const bool stepsRan : {false, true}) {
        if (stepsRan) {
            ASSERT_TRUE(DBVersionControl::makeChangeOnDBTable());
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stepsRan ? " after the steps" : " before the steps"));
            EXPECT_EQ(names(c.listing()), c.expected);
        }
    }
    // The dated listings expect nothing, and a failed query could look just the same to the test.
    // The log tells the two apart.
    EXPECT_EQ(log.linesWith({QStringLiteral("no such column")}).join(QLatin1Char('\n')).toStdString(), "");
}

TEST(AllMusic, DeviceListingRefillsTheSongDictionaries)
{
    LibraryDb lib;
    ASSERT_TRUE(insert(QStringLiteral("one"), {}, QStringLiteral("ipod-library://1"), {}, 0));
    // Two device rows share one path, and the listing holds one song per path. The later row wins,
    // so the title is S - two.
    ASSERT_TRUE(insert(QStringLiteral("two"), QStringLiteral("S"), QStringLiteral("ipod-library://1"), {}, 0));
    ASSERT_TRUE(insert(QStringLiteral("sh"), {}, QStringLiteral("/h/Documents/ShareSongs/sh.mp3"), {}, 1));
    ASSERT_TRUE(insert(QStringLiteral("dl"), {}, QStringLiteral("/h/Documents/mxmusic/dl.mp3"), {}, 1));

    const auto device = ManageAllMusic::findMusicsONIpadByOwer(0);
    ASSERT_EQ(device.size(), 1);
    EXPECT_EQ(device.first()->musictitle(), QStringLiteral("S - two"));
    const auto files = ManageAllMusic::findMusicsONIpadByOwer(1);
    EXPECT_EQ(files.size(), 2);
    const auto lists = AppSongLists::instance();
    // Held to the end of the test, so both dictionaries are read under the lock that guards them.
    QMutexLocker l(&lists->downloadListLock());
    EXPECT_EQ(lists->musicList().size(), 1);
    // Downloads are keyed by their stored path. The shared file is among the two songs returned
    // above but not in this dictionary.
    EXPECT_EQ(lists->downloadMusicList().keys(), QStringList{QStringLiteral("/h/Documents/mxmusic/dl.mp3")});
}

TEST(LocalCopies, SearchOrder)
{
    LibraryDb lib;
    const QString docs = platform::AppHome::documentsPath();
    // This row is known by its hash but has no file, while the std row below gets one under the
    // current documents folder. The search therefore has to pass over the better quality and go on
    // to the standard hash.
    ASSERT_TRUE(
        insert(QStringLiteral("S"), {}, QStringLiteral("/old/Documents/mxmusic/hq.mp3"), QStringLiteral("HQ"), 1));
    ASSERT_TRUE(
        insert(QStringLiteral("S"), {}, QStringLiteral("/old/Documents/mxmusic/std.mp3"), QStringLiteral("STD"), 1));
    touch(docs + QStringLiteral("/mxmusic/std.mp3"));

    SongInfo song;
    song.setFileName(QStringLiteral("Song"));
    song.setSuperMp3Hash(QStringLiteral("hq"));
    song.setSuperMp3Size(77);
    song.setStrFileHash(QStringLiteral("std"));
    SongInfoPtr found = MXCommonTools::localSongInfoForSong(&song);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->songURL(), docs + QStringLiteral("/mxmusic/std.mp3"));
    // The title and the size of 77 come from the song asked for, not from the row, whose name is
    // S.
    EXPECT_EQ(found->musictitle(), QStringLiteral("Song"));
    EXPECT_EQ(found->superMp3Size(), 77u);

    // A known download whose file is gone ends the search, even with a shared song of that name.
    QFile::remove(docs + QStringLiteral("/mxmusic/std.mp3"));
    ASSERT_TRUE(insert(QStringLiteral("Song"), {}, docs + QStringLiteral("/ShareSongs/Song.mp3"), {}, 1));
    EXPECT_FALSE(MXCommonTools::localSongInfoForSong(&song));
    // With both hashes cleared no known download stands in the way, and the search reaches the
    // shared song by its name.
    song.setStrFileHash(QString());
    song.setSuperMp3Hash(QString());
    EXPECT_TRUE(MXCommonTools::localSongInfoForSong(&song));
}

// A song kept by the listening cache stands for the online song as a local copy of it, and the
// find moves it to the front of the cache: the next statement sees its new time.
TEST(LocalCopies, ACachedSongIsFoundAndMovesToTheFront)
{
    LibraryDb lib;
    auto clock = std::make_shared<platform::ManualClock>(1700000000000);
    platform::Clock::setInstance(clock);
    const QString path = MXCommonTools::cacheFilePath(QStringLiteral("Song.mp3"));
    touch(path);
    ASSERT_TRUE(CacheDBManager::addCacheMusicPath(path, QStringLiteral("Song.mp3"), 5));
    // Unless the find renews its time, Song.mp3 with 5 would stand behind this entry with 9.
    ASSERT_TRUE(CacheDBManager::addCacheMusicPath(QStringLiteral("/c/other.mp3"), QStringLiteral("other.mp3"), 9));

    SongInfo song;
    song.setFileName(QStringLiteral("Song"));
    // No row of the song table has this hash, so the cache is the one place where the song can be
    // found.
    song.setStrFileHash(QStringLiteral("online"));
    song.setStoreType(1);
    SongInfoPtr found = MXCommonTools::localSongInfoForSong(&song);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->songURL(), path);
    EXPECT_EQ(found->storeType(), 2);
    EXPECT_FALSE(found->isOnline());
    const QList<QVariantMap> rows = CacheDBManager::allCacheMusicSortByTime();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.first().value(QStringLiteral("musicname")), QStringLiteral("Song.mp3"));
    // The renewed time is the clock's value in seconds, 1700000000000 / 1000, in place of the 5
    // given at first.
    EXPECT_DOUBLE_EQ(rows.first().value(QStringLiteral("AddedTime")).toDouble(), 1700000000);

    // Without its file the row finds nothing.
    QFile::remove(path);
    EXPECT_FALSE(MXCommonTools::localSongInfoForSong(&song));
    platform::Clock::setInstance(nullptr);
}

TEST(SongPaths, NamesAndRerooting)
{
    TempHome home;
    const QString docs = platform::AppHome::documentsPath();
    SongInfo s;
    s.setFileName(QStringLiteral("abc"));
    // The first pair is spelled out because the element type of the list is deduced from it; the
    // shorter ones follow that type. Kinds 0 and 2 share one name, while 3 gets its own suffix, so
    // a high quality file can lie beside the standard one.
    for (auto [kind, name] : {std::pair{0, "abc.mp3"}, {2, "abc.mp3"}, {3, "abc_HQ.mp3"}, {1, "abc.m4a"}}) {
        s.setDownloadFileType(kind);
        EXPECT_EQ(MXCommonTools::createFileNameFromSongInfo(&s), QLatin1String(name));
    }
    EXPECT_TRUE(
        MXCommonTools::tempFilePath(QStringLiteral("abc")).endsWith(QLatin1String("/Library/Caches/mxtemp/abc.!mx")));
    // The part of the path before the song folder is replaced by the current documents folder, so
    // a stored path still works after the home has moved.
    EXPECT_EQ(MXCommonTools::realLocalSongPath(QStringLiteral("/old/container/Documents/mxmusic/abc.mp3")),
              docs + QStringLiteral("/mxmusic/abc.mp3"));
    // A path without a known song folder, or with the folder but no file name after it, gives a
    // null string instead of a guess.
    EXPECT_TRUE(MXCommonTools::realLocalSongPath(QStringLiteral("/x/abc.mp3")).isNull());
    EXPECT_TRUE(MXCommonTools::realLocalSongPath(QStringLiteral("/x/mxmusic/")).isNull());
}

// The table's own creating statement: the columns up to AddedTime, and only where there is none.
TEST(AllMusic, CreatingStatementMakesTheTableOnce)
{
    LibraryDb lib;
    // Opening and updating the database has already made the table, so it must go before the
    // creating statement can be tried.
    ASSERT_TRUE(LibraryDb::db()->executeUpdate(QStringLiteral("DROP TABLE allmusic")));
    EXPECT_TRUE(ManageAllMusic::createAllmusicTable());
    // SuperMp3Hash and SuperMp3FileSize, which a fully updated table also has, are not among these
    // columns.
    EXPECT_EQ(lib.columnsOf(QStringLiteral("allmusic")),
              (QStringList{"musicname", "singer", "albumname", "musicpath", "singerpicpath", "musichash", "musicid",
                           "musictime", "musicattribution", "filesize", "bitrate", "Mp3FileSize", "M4aFileSize",
                           "AddedTime"}));
    // The second call reports failure because the table is there already, so false does not mean
    // that the table is missing.
    EXPECT_FALSE(ManageAllMusic::createAllmusicTable());
}

using AllMusicFind = UiFixture;

// A row found by its id comes back quietly; an id without one says so in an alert.
TEST_F(AllMusicFind, AnUnknownIdShowsTheAlert)
{
    LibraryDb lib;
    ASSERT_TRUE(insert(QStringLiteral("a"), {}, QStringLiteral("/p"), QStringLiteral("h"), 1));
    const ManageAllMusicPtr row = ManageAllMusic::find(0); // every insert writes the id 0
    ASSERT_TRUE(row);
    EXPECT_EQ(row->MusicPath(), QStringLiteral("/p"));
    EXPECT_TRUE(alerts().isEmpty());

    EXPECT_FALSE(ManageAllMusic::find(7));
    // The alerts are not cleared in between, so a count of one also shows that the successful find
    // added none.
    ASSERT_EQ(alerts().size(), 1);
    const ui::AlertView* alert = alerts().first();
    EXPECT_EQ(alert->title(), QStringLiteral("Error"));
    EXPECT_EQ(alert->message(), QStringLiteral("Can not find!"));
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("OK"));
}

namespace {

// The length has a fraction, so storing it as a whole number would show. A bit rate is set only
// along with a size, which gives songs with and without file details. The default hash is a null
// string, not an empty one.
MusicInfoPtr song(const QString& name, const QString& singer, const QString& album, const QString& url,
                  quint32 fileSize = 0, const QString& superHash = QString())
{
    auto m = std::make_shared<MusicInfo>();
    m->setSongName(name);
    m->setArtist(singer);
    m->setAlbum(album);
    m->setFileURL(url);
    m->setDuration(183.5);
    m->setFileSize(fileSize);
    m->setBitrate(fileSize ? 320 : 0);
    m->setSuperMp3Hash(superHash);
    return m;
}

// Every stored value of the rows of one origin with its storage class, a line a row in insert
// order.
QStringList storedRows(int origin)
{
    QStringList columns;
    for (const char* c :
         {"musicname", "singer", "albumname", "musicpath", "singerpicpath", "musichash", "musicid", "musictime",
          "filesize", "bitrate", "Mp3FileSize", "M4aFileSize", "AddedTime", "SuperMp3Hash", "SuperMp3FileSize"})
        columns << QStringLiteral("quote(%1) || ' ' || typeof(%1)").arg(QLatin1String(c));
    auto rs = LibraryDb::db()->executeQuery(
        QStringLiteral("SELECT %1 AS r FROM allmusic WHERE musicattribution = ? ORDER BY rowid")
            .arg(columns.join(QStringLiteral(" || ' | ' || "))),
        {origin});
    QStringList rows;
    while (rs && rs->next())
        rows << rs->queryStringValue(QStringLiteral("r"));
    return rows;
}

} // namespace

// Songs written many at a time are stored value for value, storage class included, as the
// insert of one row stores them: texts of every kind, missing texts, and songs that hold sizes.
TEST(AllMusic, ManySongsAtATimeAreStoredAsOneByOne)
{
    LibraryDb lib;
    auto clock = std::make_shared<platform::ManualClock>(1700000000123);
    platform::Clock::setInstance(clock);
    // A guard, because a failing ASSERT leaves the test early and the manual clock would otherwise
    // stay in place for later tests.
    const auto restore = qScopeGuard([] { platform::Clock::setInstance(nullptr); });
    // The texts cover what separate ways of binding could treat differently: characters outside
    // ASCII, half of a surrogate pair, which has no valid UTF-8 form, null against empty strings,
    // and quotes. The longest name comes last, after shorter ones have been written.
    const QList<MusicInfoPtr> songs = {
        song(QStringLiteral("Plain"), QStringLiteral("Singer"), QStringLiteral("Album"),
             QStringLiteral("ipod-library://item/m/a.mp3")),
        song(QStringLiteral("歌 \U0001F3B5 é"), QString(), QString(), QStringLiteral("ipod-library://item/m/歌.mp3")),
        song(QChar(0xD83C) + QStringLiteral(" a lone half of a pair"), QStringLiteral("S"), QStringLiteral("A"),
             QStringLiteral("ipod-library://item/m/e.mp3")),
        song(QStringLiteral("It's"), QStringLiteral(""), QStringLiteral("x'); DROP TABLE allmusic; --"),
             QStringLiteral("ipod-library://item/m/b.mp3")),
        song(QStringLiteral("Sized"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("/d/c.mp3"), 4000000,
             QStringLiteral("hq")),
        song(QStringLiteral("A much longer song name than any before it, to need more room"), QStringLiteral("S"),
             QStringLiteral("A"), QStringLiteral("ipod-library://item/m/d.mp3")),
    };
    // These rows are the reference. They go in one by one under another origin, so the batch can
    // be compared with them in the same table. The null date makes the clock supply AddedTime.
    for (const MusicInfoPtr& m : songs)
        ASSERT_TRUE(ManageAllMusic::createWithMusicName(
            ManageAllMusic::NewRow::ofSong(*m, m->fileURL(), ManageAllMusic::OriginOnlineRef, QDateTime())));
    int written = 0;
    ASSERT_TRUE(LibraryDb::db()->runInTransaction([&](SqliteConnection& c) {
        // The callback is asked whether to stop; answering false lets all the songs through.
        written = ManageAllMusic::insertSongsOn(c, songs, ManageAllMusic::OriginDevice, [] { return false; });
        return true;
    }));
    EXPECT_EQ(written, songs.size());
    const QStringList one = storedRows(ManageAllMusic::OriginOnlineRef);
    // Without this check two empty lists, as a failed query would give, would compare as equal.
    EXPECT_EQ(one.size(), songs.size());
    EXPECT_EQ(storedRows(ManageAllMusic::OriginDevice).join('\n').toStdString(), one.join('\n').toStdString());
    // The clock's 1700000000123 ms must keep its fraction and be stored as a real, not be cut to
    // whole seconds.
    EXPECT_TRUE(one.first().contains(QLatin1String("1700000000.123 real")));

    int asked = 0;
    LibraryDb::db()->runInTransaction([&](SqliteConnection& c) {
        // The first two questions are answered false and the third true, so two songs are written
        // and the third is not. Stopping is not a failure: the transaction still returns true, and
        // the two rows stay in the table.
        written = ManageAllMusic::insertSongsOn(c, songs, ManageAllMusic::OriginOffline, [&] { return ++asked > 2; });
        return true;
    });
    EXPECT_EQ(written, 2);
    EXPECT_EQ(storedRows(ManageAllMusic::OriginOffline).join('\n').toStdString(),
              one.mid(0, 2).join('\n').toStdString());
}
