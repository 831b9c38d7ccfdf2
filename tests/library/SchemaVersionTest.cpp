#include "LibraryDb.h"
#include "onlinelist/RecentRadioStore.h"
#include "platform/AppBundle.h"
#include "support/LogCapture.h"
#include "support/OwnMountNamespace.h"
#include "support/TestData.h"

#include <QCryptographicHash>
#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

QString data(const char* name) { return testDataPath(QLatin1String(name)); }

QString deliveredSchema()
{
    return LibraryDb::readFile(platform::AppBundle::resourcePath(QStringLiteral("mubix2.sql")));
}

void writeOldSearchHistory(const QString& path, const QStringList& terms)
{
    QString script = QStringLiteral("CREATE TABLE BooKMark (ID integer primary key, BookMark text, PinYin text);");
    for (const QString& t : terms)
        script += QStringLiteral("INSERT INTO BooKMark (BookMark, PinYin) VALUES ('%1', '%2');").arg(t, t.toUpper());
    LibraryDb::runScript(path, script);
}

QByteArray digestOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// The schema and every row of the open library: what a start may change, leaving out the file's
// own counters, which each open and close of the file moves on.
QByteArray contentsOfLibrary()
{
    QByteArray text;
    const auto db = LibraryDb::db();
    auto objects = db->executeQuery(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    while (objects && objects->next()) {
        const QString name = objects->queryStringValue(QStringLiteral("name"));
        text += name.toUtf8() + ": " + objects->queryStringValue(QStringLiteral("sql")).toUtf8() + '\n';
        if (objects->queryStringValue(QStringLiteral("type")) != QLatin1String("table"))
            continue;
        auto rows = db->executeQuery(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        for (const QVariantMap& row : rows ? rows->rows() : QList<QVariantMap>())
            for (auto v = row.cbegin(); v != row.cend(); ++v)
                text += v.key().toUtf8() + '=' + v.value().toString().toUtf8() + ';';
    }
    return QCryptographicHash::hash(text, QCryptographicHash::Md5);
}

// The commits in the library's write-ahead log: the frames that end a transaction (their header
// holds the file's size after the commit; the other frames of a transaction hold 0).
int commitsInLog(const QString& path)
{
    QFile f(path + QStringLiteral("-wal"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray log = f.readAll();
    const auto word = [&](qsizetype at) {
        return quint32(quint8(log[at])) << 24 | quint32(quint8(log[at + 1])) << 16 |
               quint32(quint8(log[at + 2])) << 8 | quint32(quint8(log[at + 3]));
    };
    if (log.size() < 32)
        return 0;
    const qsizetype frame = 24 + qsizetype(word(8));
    int commits = 0;
    for (qsizetype at = 32; at + frame <= log.size(); at += frame)
        commits += word(at + 4) != 0;
    return commits;
}

// Opens an installation whose database file was written by the given script, then starts twice.
struct Installation {
    explicit Installation(const QString& script)
    {
        LibraryDb::runScript(SqliteDataPersistence::databasePath(), script);
    }
    void start()
    {
        LibraryDb::db()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
    }
};

} // namespace

TEST(SchemaVersions, DeliveredFileReachesCurrentVersionWithRowsIntact)
{
    LibraryDb lib(LibraryDb::Start::None);
    auto& home = lib.home;
    const QString oldHistory = home.file(QStringLiteral("Documents/BooKMark.sqlite"));
    writeOldSearchHistory(oldHistory, {QStringLiteral("a"), QStringLiteral("it''s"), QStringLiteral("c")});
    const QByteArray oldDigest = digestOf(oldHistory);
    Installation install(deliveredSchema() + LibraryDb::readFile(data("rows_v0.sql")));
    install.start();

    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 18);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM db_version")), 1);
    for (const char* t : {"DownTaskCopy", "netOfflineList", "PlayStatistic", "BookMark"})
        EXPECT_TRUE(LibraryDb::db()->tableExists(QString::fromLatin1(t))) << t;
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM DownTaskCopy")), 2);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM BookMark")), 3);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM BookMark WHERE BookMark = 'it''s'")), 1);
    EXPECT_EQ(digestOf(oldHistory), oldDigest);

    const QStringList allmusic = lib.columnsOf(QStringLiteral("allmusic"));
    for (const char* c :
         {"filesize", "bitrate", "Mp3FileSize", "M4aFileSize", "AddedTime", "SuperMp3Hash", "SuperMp3FileSize"})
        EXPECT_TRUE(allmusic.contains(QLatin1String(c))) << c;
    EXPECT_EQ(lib.columnsOf(QStringLiteral("DownTask")).last(), QStringLiteral("DownMode"));
    EXPECT_TRUE(lib.columnsOf(QStringLiteral("playlist")).contains(QStringLiteral("offlineState")));
    EXPECT_EQ(
        lib.count(QStringLiteral("SELECT count(*) FROM allmusic WHERE musichash = 'ABCDEF' AND musictime = 215.5")), 1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM playlist")), 2);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM listen_cache")), 1);

    // A second start changes nothing.
    const QByteArray migrated = contentsOfLibrary();
    install.start();
    EXPECT_EQ(contentsOfLibrary(), migrated);
    LibraryDb::db()->close();
}

TEST(SchemaVersions, MiddleVersionRunsOnlyTheLaterSteps)
{
    LibraryDb lib(LibraryDb::Start::None);
    auto& home = lib.home;
    writeOldSearchHistory(home.file(QStringLiteral("Documents/BooKMark.sqlite")), {QStringLiteral("x")});
    Installation install(LibraryDb::readFile(data("schema_v12.sql")));
    install.start();

    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 18);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM BookMark")), 1); // no second merge
    const QStringList downTask = lib.columnsOf(QStringLiteral("DownTask"));
    EXPECT_EQ(downTask.mid(downTask.size() - 2),
              (QStringList{QStringLiteral("AddedTime"), QStringLiteral("DownMode")}));
    EXPECT_EQ(lib.count(QStringLiteral(
                  "SELECT count(*) FROM DownTaskCopy WHERE FileHash = 'HASH1' AND Mp3FileSize = 4000000")),
              1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM allmusic WHERE musicname = 'Song B' AND bitrate = 128")),
              1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM playlist WHERE AddedTime = 5")), 1);
    EXPECT_TRUE(LibraryDb::db()->tableExists(QStringLiteral("PlayStatistic")));
}

TEST(SchemaVersions, VersionSeventeenGainsOnlyThePlayStatistics)
{
    LibraryDb lib(LibraryDb::Start::None);
    Installation install(LibraryDb::readFile(data("schema_v17.sql")));
    install.start();

    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 18);
    EXPECT_TRUE(LibraryDb::db()->tableExists(QStringLiteral("PlayStatistic")));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT offlineState FROM netOfflineList WHERE userID = 'u1'")), 1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM DownTaskCopy")), 1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM allmusic WHERE SuperMp3Hash = 'SUPER'")), 1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT offlineState FROM playlist WHERE listname = 'Off'")), 1);
}

TEST(SchemaVersions, NewerStoredVersionIsLeftAlone)
{
    LibraryDb lib(LibraryDb::Start::None);
    Installation install(
        deliveredSchema()
        + QStringLiteral("CREATE TABLE db_version (Version INTEGER NOT NULL DEFAULT 0, "
                         "Reserve1 TEXT NOT NULL DEFAULT ''); INSERT INTO db_version VALUES (25, '');"));
    install.start();
    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 25);
    EXPECT_TRUE(lib.columnsOf(QStringLiteral("playlist")).contains(QStringLiteral("offlineState")));
    EXPECT_FALSE(lib.columnsOf(QStringLiteral("allmusic")).contains(QStringLiteral("filesize")));
}

TEST(SchemaVersions, VersionTableWithoutRowGetsOneSoStepsRunOnce)
{
    LibraryDb lib(LibraryDb::Start::None);
    auto& home = lib.home;
    writeOldSearchHistory(home.file(QStringLiteral("Documents/BooKMark.sqlite")),
                          {QStringLiteral("a"), QStringLiteral("b")});
    Installation install(deliveredSchema() + LibraryDb::readFile(data("rows_v0.sql"))
                         + QStringLiteral("CREATE TABLE db_version (Version INTEGER NOT NULL DEFAULT 0, "
                                          "Reserve1 TEXT NOT NULL DEFAULT '');"));
    install.start();
    install.start();
    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 18);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM BookMark")), 2);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM DownTaskCopy")), 2);
}

// A new library takes every step, in one commit: each commit waits for the disk several times,
// and a first start's steps one by one held the window's first writes back on a busy disk.
TEST(SchemaVersions, TheStepsOfANewLibraryGoToTheFileInOneCommit)
{
    LibraryDb lib(LibraryDb::Start::None);
    Installation install(deliveredSchema() + LibraryDb::readFile(data("rows_v0.sql")));
    install.start();
    EXPECT_EQ(commitsInLog(SqliteDataPersistence::databasePath()), 1);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 18);
}

// A first start on a full disk can add the task table's later columns and still miss the copy
// table and the version: the next start makes the copy table with every row.
TEST(SchemaVersions, TheCopyOfTheTaskRowsIsMadeAtTheStartAfterOneThatCouldNotMakeIt)
{
    LibraryDb lib(LibraryDb::Start::None);
    Installation install(deliveredSchema() + LibraryDb::readFile(data("rows_v0.sql")));
    install.start();
    ASSERT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM DownTask")), 2);
    ASSERT_TRUE(LibraryDb::db()->executeUpdate(QStringLiteral("DROP TABLE DownTaskCopy")));
    ASSERT_TRUE(LibraryDb::db()->executeUpdate(QStringLiteral("UPDATE db_version SET Version = 15")));
    LibraryDb::db()->close();

    install.start();
    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 18);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM DownTaskCopy")), 2);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM DownTaskCopy c JOIN DownTask t ON c.FileHash = t.FileHash AND "
                                       "c.SavePath = t.SavePath AND c.DownProgress = t.DownProgress")),
              2);
}

namespace {

QString versionTableAt(int version)
{
    return QStringLiteral("CREATE TABLE db_version (Version INTEGER NOT NULL DEFAULT 0, Reserve1 TEXT NOT NULL "
                          "DEFAULT ''); INSERT INTO db_version VALUES (%1, '');")
        .arg(version);
}

QStringList keptAside(const TempHome& home)
{
    return QDir(home.file(QStringLiteral("Documents"))).entryList({QStringLiteral("mubix2.sqlite.*")}, QDir::Files);
}

} // namespace

// A library that a newer version wrote, or that the steps cannot bring up to date, stays in use
// as it is: nothing is set aside or started afresh, its rows can be read, and the start-up says
// what it found so the user hears of it.
TEST(SchemaVersions, ALibraryThatCannotBeBroughtUpStaysInUseAndSaysWhy)
{
    using Problem = DBVersionControl::Problem;
    const struct {
        const char* name;
        QString script;
        Problem problem;
        bool reached;
    } cases[] = {
        {"current", versionTableAt(18), Problem::None, true},
        {"newer version", versionTableAt(999), Problem::NewerVersion, true},
        {"version not written",
         versionTableAt(12)
             + QStringLiteral("CREATE TRIGGER stuck BEFORE UPDATE ON db_version BEGIN SELECT RAISE(ABORT, 'stuck'); END;"),
         Problem::NotUpgraded, false},
        {"song table lost", versionTableAt(18) + QStringLiteral("DROP TABLE allmusic;"), Problem::NotUpgraded, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryDb lib(LibraryDb::Start::None);
        LibraryDb::runScript(SqliteDataPersistence::databasePath(),
                             deliveredSchema() + LibraryDb::readFile(data("rows_v0.sql")) + c.script);
        LibraryDb::db()->initDataPersistence();
        EXPECT_EQ(DBVersionControl::makeChangeOnDBTable(), c.reached);
        EXPECT_EQ(DBVersionControl::lastProblem(), c.problem);
        EXPECT_TRUE(keptAside(lib.home).isEmpty()) << keptAside(lib.home).join(' ').toStdString();
        EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM playlist WHERE listname = 'Mine'")), 2);
    }
}

// A file on a read-only file system opens for reading: the library shows as it is, no step or
// set-aside is tried, and the start-up says so. The test mounts a file system of its own on the
// library's folder, in namespaces of its own where this process may not mount.
TEST(SchemaVersions, AReadOnlyLibraryIsShownAsItIsAndSaysSo)
{
    LibraryDb lib(LibraryDb::Start::None);
    const QString documents = lib.home.file(QStringLiteral("Documents"));
    const QByteArray folder = QFile::encodeName(documents);
    if (!ownMountNamespace::mountTmpfs(folder, "SchemaVersions.AReadOnlyLibraryIsShownAsItIsAndSaysSo", "size=4m"))
        return;
    struct Unmount {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{folder};
    LibraryDb::runScript(SqliteDataPersistence::databasePath(),
                         deliveredSchema() + LibraryDb::readFile(data("rows_v0.sql")) + versionTableAt(15));
    ASSERT_EQ(::mount("tmpfs", folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    LibraryDb::db()->initDataPersistence();
    EXPECT_FALSE(DBVersionControl::makeChangeOnDBTable());
    EXPECT_EQ(DBVersionControl::lastProblem(), DBVersionControl::Problem::ReadOnly);
    EXPECT_TRUE(LibraryDb::db()->isReadOnly());
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM playlist WHERE listname = 'Mine'")), 2);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 15);
    EXPECT_TRUE(keptAside(lib.home).isEmpty());
    LibraryDb::db()->close();
}

// Tables their own classes created with every column, met by the steps of a version-0 file and
// by the radio table's own upgrade: no statement fails, at the first start or a later one.
TEST(SchemaVersions, ColumnsThatExistAlreadyAreNotAddedAgain)
{
    LibraryDb lib(LibraryDb::Start::None);
    QString script = deliveredSchema();
    for (const char* table : {"MyFavor", "RecentPlayListTableV3"})
        script += QStringLiteral("CREATE TABLE %1 (ID integer PRIMARY KEY, SuperFileHash TEXT NOT NULL DEFAULT '', "
                                 "SuperFileSize REAL NOT NULL DEFAULT 0.0);")
                      .arg(QLatin1String(table));
    script += QStringLiteral("ALTER TABLE allmusic ADD addedtime REAL NOT NULL DEFAULT 0.0;");
    Installation install(script);
    LogCapture log("mubix.library");
    install.start();
    RecentRadioStore::createRecentRadioTable();
    install.start();
    RecentRadioStore::createRecentRadioTable();

    EXPECT_EQ(log.linesWith({QStringLiteral("failed")}), QStringList());
    EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), 18);
    EXPECT_TRUE(lib.columnsOf(QStringLiteral("RencentRadio")).contains(QStringLiteral("IDSTR")));
    EXPECT_EQ(lib.columnsOf(QStringLiteral("allmusic")).filter(QStringLiteral("addedtime"), Qt::CaseInsensitive).size(),
              1);
}
