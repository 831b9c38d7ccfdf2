#include "LibraryDb.h"

#include "foundation/MXCommonTools.h"
#include "library/DatabaseQueue.h"
#include "library/DownloadFolderSongs.h"
#include "library/LibraryRebuild.h"
#include "library/SqliteConnection.h"
#include "library/SqliteStatement.h"
#include "platform/MainThread.h"
#include "platform/ManualClock.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/LogGate.h"
#include "support/OwnMountNamespace.h"
#include "support/ProcessEvents.h"

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <random>
#include <sys/mount.h>
#include <thread>

TEST(Database, StatementsBeforeOpeningFail)
{
    TempHome home;
    DataPersistenceFactory::reset();
    const auto db = DataPersistenceFactory::dataPersistence();
    EXPECT_FALSE(db->executeUpdate(QStringLiteral("CREATE TABLE t (a)")));
    EXPECT_EQ(db->executeUpdateReturnRowId(QStringLiteral("INSERT INTO t VALUES (1)")), 0);
    EXPECT_EQ(db->executeQuery(QStringLiteral("SELECT 1")), nullptr);
    EXPECT_FALSE(db->exeTransactionCode(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("allmusic")));
    DataPersistenceFactory::reset();
}

// The main thread waits for the queue's tasks: a task that waits for the main thread ends the
// process at once under the tests, naming the queue, whether or not the two meet this time.
TEST(Database, ATaskThatWaitsForTheMainThreadFailsAtOnceNamingTheQueue)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto waitFromATask = [] {
        DatabaseQueue queue;
        queue.async([] { platform::performOnMain([] {}, true); });
        // A call that is waited for is run, so that a process that did not end goes on.
        processEventsUntil([] { return false; }, 200);
    };
    EXPECT_DEATH(waitFromATask(), "a waited call to the main thread from a thread that holds a task of the database queue");
}

TEST(Database, FirstStartCopiesPreparedFileAndLaterStartKeepsIt)
{
    LibraryDb lib(LibraryDb::Start::OpenedOnly);
    const auto db = LibraryDb::db();
    for (const char* table : {"allmusic", "playlist", "DownTask", "listen_cache"})
        EXPECT_TRUE(db->tableExists(QString::fromLatin1(table))) << table;
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO playlist (listname) VALUES ('kept')")));

    db->initDataPersistence();
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM playlist")), 1);
}

TEST(Database, ResultRowsAndGetters)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    ASSERT_TRUE(db->executeUpdate(
        QStringLiteral("CREATE TABLE DownSegment (ID integer primary key, Name text, Size real, Blob blob)")));
    EXPECT_TRUE(db->tableExists(QStringLiteral("downsegment")));
    EXPECT_TRUE(db->tableExists(QStringLiteral("DOWNSEGMENT")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Down")));

    EXPECT_EQ(db->executeUpdateReturnRowId(QStringLiteral("INSERT INTO DownSegment (Name, Size) VALUES (?, ?)"),
                                           {QStringLiteral("it's"), 12.5}),
              1);
    EXPECT_EQ(db->executeUpdateReturnRowId(QStringLiteral("INSERT INTO DownSegment (Name) VALUES ('42abc')")), 2);
    EXPECT_EQ(db->executeUpdateReturnRowId(QStringLiteral("INSERT INTO nowhere VALUES (1)")), 0);

    auto rs = db->executeQuery(QStringLiteral("SELECT * FROM DownSegment ORDER BY ID"));
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->queryStringValue(QStringLiteral("Name")), QStringLiteral("it's"));
    EXPECT_DOUBLE_EQ(rs->queryDoubleValue(QStringLiteral("Size")), 12.5);
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("Size")), 12);
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("Blob")), 0);            // NULL
    EXPECT_TRUE(rs->queryStringValue(QStringLiteral("Blob")).isNull()); // NULL
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("name")), 0);            // other case: missing
    EXPECT_TRUE(rs->queryStringValue(QStringLiteral("NAME")).isNull());
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("Name")), 42); // leading number of a text
    EXPECT_EQ(rs->queryStringValue(QStringLiteral("ID")), QStringLiteral("2"));
    EXPECT_FALSE(rs->next());
}

// Rows read by name, and as maps of names, whatever the number of rows and the names' repeats.
TEST(Database, ResultRowsReadByNameAndAsMaps)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    auto rs = db->executeQuery(QStringLiteral("SELECT 1 AS a, 'x' AS b, 2 AS a, NULL AS c UNION ALL "
                                              "SELECT 3, 'y', 4, 5"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->rowCount(), 2);
    const QList<QVariantMap> maps = rs->rows();
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps.at(0).value(QStringLiteral("a")).toInt(), 2); // the later of two of one name
    EXPECT_EQ(maps.at(0).value(QStringLiteral("b")).toString(), QStringLiteral("x"));
    EXPECT_TRUE(maps.at(0).contains(QStringLiteral("c")));
    EXPECT_FALSE(maps.at(0).value(QStringLiteral("c")).isValid());
    EXPECT_EQ(maps.at(1).value(QStringLiteral("c")).toInt(), 5);
    EXPECT_EQ(maps.at(1).size(), 3);

    EXPECT_EQ(rs->queryIntValue(QStringLiteral("a")), 0); // before the first row
    const QList<QList<int>> expected = {{2, 0}, {4, 5}};
    for (const QList<int>& row : expected) {
        ASSERT_TRUE(rs->next());
        EXPECT_EQ(rs->queryIntValue(QStringLiteral("a")), row.at(0));
        EXPECT_EQ(rs->queryIntValue(QStringLiteral("c")), row.at(1));
        EXPECT_TRUE(rs->queryStringValue(QStringLiteral("d")).isNull());
    }
    EXPECT_FALSE(rs->next());
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("a")), 4); // the last row stays current

    auto none = db->executeQuery(QStringLiteral("SELECT 1 AS a WHERE 0"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->rowCount(), 0);
    EXPECT_TRUE(none->rows().isEmpty());
    EXPECT_FALSE(none->next());
}

TEST(Database, FailuresComeBackAsValues)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    EXPECT_FALSE(db->executeUpdate(QString()));
    EXPECT_FALSE(db->executeUpdate(QStringLiteral("")));
    EXPECT_EQ(db->executeQuery(QString()), nullptr);
    auto failed = db->executeQuery(QStringLiteral("SELECT * FROM no_such_table"));
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->next());
    EXPECT_FALSE(db->executeUpdate(QStringLiteral("INSERT INTO allmusic (musicname) VALUES (?)"), {}));
}

TEST(Database, TransactionOfSeveralStatementsIsAllOrNothing)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (a integer)")));
    EXPECT_FALSE(db->exeTransactionCodeWithSqls({QStringLiteral("INSERT INTO t VALUES (1)"),
                                                 QStringLiteral("INSERT INTO missing VALUES (2)"),
                                                 QStringLiteral("INSERT INTO t VALUES (3)")}));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t")), 0);
    EXPECT_FALSE(db->exeTransactionCodeWithSqls({}));
    EXPECT_TRUE(db->exeTransactionCodeWithSqls(
        {QStringLiteral("INSERT INTO t VALUES (1)"), QStringLiteral("INSERT INTO t VALUES (2)")}));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t")), 2);
    EXPECT_FALSE(db->exeTransactionCode(QStringLiteral("INSERT INTO t VALUES ('x', 'y')")));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t")), 2);
}

// Steps committed together keep what each kept alone: a statement that fails is left out. A
// failure that ends the transaction itself (SQLite does so on a full disk; a trigger's ROLLBACK
// here) keeps none, and no step after it runs: each would commit alone.
TEST(Database, StepsCommittedTogetherKeepWhatEachKeptAlone)
{
    struct Case {
        const char* name;
        const char* failure;
        QList<bool> kept;
        const char* left;
    };
    for (const Case& c : {Case{"a step that fails alone", "ABORT", {true, false, true, true}, "2"},
                          Case{"a failure that ends the transaction", "ROLLBACK", {false, false, false, false}, "1,2,3,4"}}) {
        SCOPED_TRACE(c.name);
        LibraryDb lib;
        const auto db = LibraryDb::db();
        ASSERT_TRUE(db->exeTransactionCodeWithSqls(
            {QStringLiteral("CREATE TABLE t (a integer)"), QStringLiteral("INSERT INTO t VALUES (1), (2), (3), (4)"),
             QStringLiteral("CREATE TRIGGER t_fails BEFORE DELETE ON t WHEN old.a = 2 BEGIN SELECT RAISE(%1, 'no'); END")
                 .arg(QString::fromLatin1(c.failure))}));
        const QList<bool> kept = db->runStepsInTransaction(
            4, [&](int i) { return db->executeUpdate(QStringLiteral("DELETE FROM t WHERE a = ?"), {i + 1}); });
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(lib.count(QStringLiteral("SELECT group_concat(a) = '%1' FROM t").arg(QString::fromLatin1(c.left))), 1);
    }
}

TEST(Database, ManyThreadsShareTheOneConnection)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (thread integer, n integer)")));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (!db->executeUpdate(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {t, i}))
                    ++failures;
                auto rs = db->executeQuery(QStringLiteral("SELECT count(*) AS c FROM t WHERE thread = ?"), {t});
                if (!rs || !rs->next() || rs->queryIntValue(QStringLiteral("c")) != i + 1)
                    ++failures;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t")), 300);
}

// A transaction task inside another one (a step of a batch run as one) is a part of it: rolled back
// alone when it fails, kept with the rest when it ends well.
TEST(Database, TransactionTaskInsideAnotherIsRolledBackAloneOrKeptWithIt)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (a integer)")));
    bool innerFailed = false;
    bool innerKept = false;
    EXPECT_TRUE(db->runInTransaction([&](SqliteConnection& c) {
        c.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        innerFailed = !db->runInTransaction([](SqliteConnection& inner) {
            inner.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
            return false;
        });
        innerKept = db->runInTransaction(
            [](SqliteConnection& inner) { return inner.exec(QStringLiteral("INSERT INTO t VALUES (3)")); });
        return true;
    }));
    EXPECT_TRUE(innerFailed);
    EXPECT_TRUE(innerKept);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT group_concat(a) = '1,3' FROM t")), 1);
}

TEST(Database, TransactionTaskIsNotInterleavedWithOtherThreads)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (a integer)")));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO t VALUES (1)")));
    std::atomic<bool> inside{false};
    std::atomic<int> seen{-1};
    std::thread reader;
    db->runInTransaction([&](SqliteConnection& c) {
        c.exec(QStringLiteral("DELETE FROM t"));
        inside = true;
        reader = std::thread([&] {
            auto rs = db->executeQuery(QStringLiteral("SELECT count(*) AS c FROM t"));
            seen = rs && rs->next() ? rs->queryIntValue(QStringLiteral("c")) : -2;
        });
        QThread::msleep(20); // the reader is queued behind this task
        return c.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    });
    reader.join();
    EXPECT_EQ(seen.load(), 1); // never the empty table between the two statements
}

// A database file that is no database, or one cut short, is kept aside under a dated name and a
// fresh one is brought up in its place; a sound file stays.
TEST(Database, DamagedFileIsKeptAsideAndAFreshOneStarts)
{
    auto clock = std::make_shared<platform::ManualClock>();
    clock->setNowMs(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch());
    platform::Clock::setInstance(clock);
    QByteArray prepared;
    {
        QFile f(SqliteDataPersistence::bundledDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        prepared = f.readAll();
    }
    ASSERT_GE(prepared.size(), 4 * 4096);
    QByteArray noise(8192, Qt::Uninitialized);
    std::mt19937 random(7);
    for (char& b : noise)
        b = char(random());
    QByteArray overwritten = prepared;
    overwritten.replace(4096, 4096, noise.left(4096)); // the second page is garbage

    using Problem = DBVersionControl::Problem;
    // The user hears of a file of the user's set aside, an empty one too, and the downloaded songs
    // are owed to the fresh library.
    struct Case {
        const char* name;
        QByteArray file;
        bool damaged;
        Problem problem;
    } cases[] = {
        {"sound", prepared, false, Problem::None},
        {"random bytes", noise, true, Problem::SetAsideSongsUnlisted},
        {"cut in half", prepared.left(prepared.size() / 2), true, Problem::SetAsideSongsUnlisted},
        {"empty", QByteArray(), true, Problem::SetAsideSongsUnlisted},
        {"page overwritten", overwritten, true, Problem::SetAsideSongsUnlisted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryDb lib(LibraryDb::Start::None);
        const QString path = SqliteDataPersistence::databasePath();
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        LibraryDb::db()->initDataPersistence();
        EXPECT_TRUE(DBVersionControl::makeChangeOnDBTable());
        EXPECT_EQ(DBVersionControl::lastProblem(), c.problem);
        EXPECT_EQ(LibraryRebuild::owed(),
                  c.damaged ? LibraryRebuild::Debt::Relisting | LibraryRebuild::Debt::Notice : LibraryRebuild::Debts());
        EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), DBVersionControl::kCurrentVersion);
        EXPECT_TRUE(LibraryDb::db()->executeUpdate(QStringLiteral("INSERT INTO playlist (listname) VALUES ('new')")));

        const QString kept = path + QStringLiteral(".damaged-20260304-050607");
        EXPECT_EQ(QFile::exists(kept), c.damaged);
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({QStringLiteral("*.damaged-*")}).size(), c.damaged ? 1 : 0);
        if (c.damaged) {
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.file) << "the damaged file is kept as it was";
        }
    }
    {
        SCOPED_TRACE("made by this start without a prepared file");
        LibraryDb lib(LibraryDb::Start::None);
        SqliteDataPersistence::setBundledDatabasePath(lib.home.file(QStringLiteral("none.sqlite")));
        LibraryDb::db()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        SqliteDataPersistence::setBundledDatabasePath(QString());
        EXPECT_EQ(LibraryRebuild::owed(), LibraryRebuild::Debts()) << "no library of the user's was lost";
    }
    platform::Clock::setInstance(nullptr);
}

namespace {

// A home whose library file is damaged, with song files in the download folder ("name.mp3",
// holding "name sound").
struct DamagedLibraryHome : LibraryDb {
    explicit DamagedLibraryHome(const QStringList& songFiles)
        : LibraryDb(Start::None)
    {
        QDir().mkpath(QFileInfo(SqliteDataPersistence::databasePath()).path());
        QFile damaged(SqliteDataPersistence::databasePath());
        EXPECT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, '\x5a'));
        damaged.close();
        QDir().mkpath(MXCommonTools::targetFileDir());
        for (const QString& name : songFiles) {
            QFile song(MXCommonTools::targetFilePath(name));
            EXPECT_TRUE(song.open(QIODevice::WriteOnly));
            song.write(name.toUtf8() + " sound");
        }
    }
    // Opens the library and brings it up as a start does.
    static void start()
    {
        DataPersistenceFactory::reset();
        db()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
    }
    int listed() { return count(QStringLiteral("SELECT count(*) FROM allmusic")); }
    // The library refuses the song of that name, as on a full disk, until the next start.
    static void refuse(const QString& songName)
    {
        ASSERT_TRUE(db()->executeUpdate(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON allmusic WHEN NEW.musicname = '%1' "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                .arg(songName)));
    }
};

} // namespace

// What a library set aside for damage owes stays owed across starts until it is done: a start
// that ends before the relisting leaves all of it to the next, a song the library refuses is
// tried again at the start after, and the notice is owed until it was given.
TEST(Database, ARebuiltLibraryOwesItsSongsAndItsNoticeUntilEachIsDone)
{
    using Debt = LibraryRebuild::Debt;
    using Problem = DBVersionControl::Problem;
    DamagedLibraryHome lib({"A.mp3", "B.mp3", "C.m4a"});

    lib.start(); // ends here, as one killed before it relisted
    EXPECT_EQ(LibraryRebuild::owed(), Debt::Relisting | Debt::Notice);

    lib.start();
    EXPECT_EQ(DBVersionControl::lastProblem(), Problem::SetAsideSongsUnlisted);
    lib.refuse(QStringLiteral("B"));
    DownloadFolderSongs::relistWhenOwed();
    EXPECT_EQ(lib.listed(), 2);
    EXPECT_EQ(LibraryRebuild::owed(), Debt::Relisting | Debt::Notice);
    LibraryRebuild::paid(Debt::Notice); // the window told the user

    lib.start(); // the trigger went with the connection
    EXPECT_EQ(DBVersionControl::lastProblem(), Problem::None);
    DownloadFolderSongs::relistWhenOwed();
    EXPECT_EQ(lib.listed(), 3);
    EXPECT_EQ(LibraryRebuild::owed(), LibraryRebuild::Debts());
    EXPECT_FALSE(QFile::exists(LibraryRebuild::path()));

    lib.start();
    DownloadFolderSongs::relistWhenOwed();
    EXPECT_EQ(lib.listed(), 3);
}

// A relisting asked to stop, as the quit asks the start-up thread before it joins it, ends before
// the next file: the songs it did not reach stay owed, and the next start lists them, none twice.
TEST(Database, AStoppedRelistingEndsBeforeTheNextFileAndStaysOwed)
{
    using Debt = LibraryRebuild::Debt;
    constexpr int kSongs = 40;
    QStringList files;
    for (int i = 0; i < kSongs; ++i)
        files << QStringLiteral("s%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
    DamagedLibraryHome lib(files);
    lib.start();
    // The stop comes while the relisting stands at the 21st song, which the library refuses.
    lib.refuse(QStringLiteral("s20"));
    {
        LogGate gate(QStringLiteral("the library did not take the downloaded song"));
        std::jthread relisting([](std::stop_token stop) { DownloadFolderSongs::relistWhenOwed(stop); });
        ASSERT_TRUE(processEventsUntil([&] { return gate.held(); }));
        relisting.request_stop();
        gate.release();
        relisting.join();
    }
    EXPECT_EQ(lib.listed(), 20) << "songs listed after the stop";
    EXPECT_EQ(LibraryRebuild::owed(), Debt::Relisting | Debt::Notice);

    lib.start();
    DownloadFolderSongs::relistWhenOwed();
    EXPECT_EQ(lib.listed(), kSongs);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(DISTINCT musicpath) FROM allmusic")), kSongs);
    EXPECT_EQ(LibraryRebuild::owed(), Debt::Notice);
}

// A statement that fails leaves one line that names SQLite's own message.
TEST(Database, FailedStatementLeavesTheSqlErrorInTheLog)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (a integer primary key)")));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO t VALUES (1)")));
    struct Case {
        const char* sql;
        const char* error;
    };
    for (const Case c :
         {Case{"INSERT INTO no_such_table VALUES (1)", "no such table: no_such_table"},
          Case{"INSERT INTO t VALUES (1)", "UNIQUE constraint failed: t.a"}, Case{"SELEC 1", "syntax error"}}) {
        LogCapture log("mubix.library");
        EXPECT_FALSE(db->executeUpdate(QString::fromLatin1(c.sql)));
        EXPECT_EQ(log.linesWith({QString::fromLatin1(c.error), QString::fromLatin1(c.sql)}).size(), 1)
            << c.sql << ": " << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

// A statement queued without waiting: the caller goes on while the queue is busy, the statement
// runs before any statement issued after it, a failure reaches the log, and a close runs what
// is still queued before the file is let go.
TEST(Database, QueuedStatementRunsInOrderWithoutHoldingTheCaller)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE t (a integer)")));
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    bool busy = false;
    bool releasedInTime = false;
    // The queue is held busy until the test has queued its statement; the bound only turns a
    // caller that waits for the queue into a failure instead of a hang.
    std::thread holder([&] {
        db->runInTransaction([&](SqliteConnection&) {
            std::unique_lock l(m);
            busy = true;
            cv.notify_all();
            releasedInTime = cv.wait_for(l, std::chrono::seconds(60), [&] { return released; });
            return true;
        });
    });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return busy; });
    }
    db->executeUpdateLater(QStringLiteral("INSERT INTO t VALUES (?)"), {7});
    {
        std::lock_guard l(m);
        released = true;
    }
    cv.notify_all();
    holder.join();
    EXPECT_TRUE(releasedInTime);
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t WHERE a = 7")), 1);

    {
        LogCapture log("mubix.library");
        db->executeUpdateLater(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t")), 1);
        EXPECT_EQ(log.linesWith({QStringLiteral("no such table: no_such_table")}).size(), 1)
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }

    db->executeUpdateLater(QStringLiteral("INSERT INTO t VALUES (8)"));
    db->close();
    db->initDataPersistence();
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t WHERE a = 8")), 1);
}

// Statements issued by a task of the queue run inside it (none waits for the queue it is on),
// and without an open database the task still runs, its statements failing.
TEST(Database, StatementsOfAQueueTaskRunInsideIt)
{
    {
        LibraryDb lib;
        const auto db = LibraryDb::db();
        int seen = -1;
        db->runOnQueue([&] {
            db->executeUpdate(QStringLiteral("CREATE TABLE t (a integer)"));
            db->executeUpdate(QStringLiteral("INSERT INTO t VALUES (3)"));
            auto rs = db->executeQuery(QStringLiteral("SELECT a FROM t"));
            seen = rs && rs->next() ? rs->queryIntValue(QStringLiteral("a")) : 0;
        });
        EXPECT_EQ(seen, 3);
    }
    TempHome home;
    DataPersistenceFactory::reset();
    bool ran = false;
    bool written = true;
    DataPersistenceFactory::dataPersistence()->runOnQueue([&] {
        ran = true;
        written = DataPersistenceFactory::dataPersistence()->executeUpdate(QStringLiteral("CREATE TABLE t (a)"));
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(written);
    DataPersistenceFactory::reset();
}

// Closing or opening the library anew waits for the queue's running task with no lock held: a
// task that asks the library meanwhile (a statement, whether it is open) is answered, and the
// close or the open ends.
TEST(Database, ATaskAskingTheLibraryWhileItClosesOrReopensLetsBothEnd)
{
    LibraryDb lib;
    const auto db = LibraryDb::db();
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopened" : "closed");
        std::promise<void> started;
        std::atomic<bool> ending{false};
        std::thread asker([&] {
            db->runOnQueue([&] {
                started.set_value();
                while (!ending)
                    std::this_thread::yield();
                // By now the close or the open has taken whatever it takes before it waits.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                db->isOpen();
                db->executeUpdate(QStringLiteral("CREATE TABLE IF NOT EXISTS t (a)"));
            });
        });
        started.get_future().wait();
        std::thread ender([&] {
            ending = true;
            if (reopen)
                db->initDataPersistence();
            else
                db->close();
        });
        std::promise<void> bothEnded;
        std::thread joiner([&] {
            asker.join();
            ender.join();
            bothEnded.set_value();
        });
        if (bothEnded.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // The two wait for each other for good: nothing joins them, so the process ends here.
            ADD_FAILURE() << "the task and the " << (reopen ? "open" : "close") << " wait for each other";
            std::fflush(nullptr);
            std::_Exit(1);
        }
        joiner.join();
        EXPECT_EQ(db->isOpen(), reopen);
        if (!reopen)
            db->initDataPersistence();
    }
}

// A backup is a copy of the file, never made after a failed statement. Once a statement finds the
// open file malformed, the backup (else the prepared file) takes its place, the damaged file is
// kept aside and the schema steps run; a sound file is left alone.
TEST(Database, MalformedFileMakesWayForTheBackup)
{
    struct Case {
        const char* name;
        bool backedUp;
        int rowsAfter; // -1: no such table
    } cases[] = {{"with a backup", true, 1}, {"without one", false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryDb lib;
        const auto db = LibraryDb::db();
        const QString path = SqliteDataPersistence::databasePath();
        ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TABLE kept (v TEXT)")));
        EXPECT_FALSE(db->executeUpdate(QStringLiteral("SELEC 1")));
        EXPECT_FALSE(db->backup()) << "not after a failed statement";
        EXPECT_FALSE(QFile::exists(SqliteDataPersistence::backupPath()));
        ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO kept VALUES ('before')")));
        if (c.backedUp) {
            ASSERT_TRUE(db->backup());
        }
        ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO kept VALUES ('after')")));
        if (c.backedUp) {
            // A backup cut short by a full disk leaves the earlier one whole.
            const auto bytesOf = [](const QString& file) {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            };
            const QByteArray earlier = bytesOf(SqliteDataPersistence::backupPath());
            ASSERT_GT(earlier.size(), 1024);
            {
                FileSizeLimit full(1024);
                EXPECT_FALSE(db->backup());
            }
            EXPECT_EQ(bytesOf(SqliteDataPersistence::backupPath()), earlier);
        }
        db->checkDataInvalid();
        EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM kept")), 2) << "a sound file stays";

        // Every page but the first turns to noise, and the change counter moves on so that the
        // open connection reads the pages afresh (which it does by that counter in the rollback
        // journal's mode, not in the write-ahead log's).
        ASSERT_TRUE(db->executeUpdate(QStringLiteral("PRAGMA journal_mode=DELETE")));
        QByteArray damaged;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            damaged = f.readAll();
            const int pageSize = (uchar(damaged[16]) << 8) | uchar(damaged[17]);
            std::mt19937 random(11);
            for (qsizetype i = pageSize; i < damaged.size(); ++i)
                damaged[i] = char(random());
            damaged[27] = char(damaged[27] + 1);
            f.seek(0);
            f.write(damaged);
        }
        EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM kept")), -1);
        db->checkDataInvalid();

        EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM kept")), c.rowsAfter);
        EXPECT_EQ(lib.count(QStringLiteral("SELECT Version FROM db_version")), DBVersionControl::kCurrentVersion);
        const QStringList kept = QDir(QFileInfo(path).path()).entryList({QStringLiteral("mubix2.sqlite.damaged-*")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(QFileInfo(QFileInfo(path).path() + QLatin1Char('/') + kept.first()).size(), damaged.size());
    }
}

// The library writes through a write-ahead log while it is open. A home on a read-only file
// system still opens it as the last run left it: closed (the file alone), cut short (the file
// with its log and the log's index, every commit in them), the log's index lost, or closed in the
// log's mode (a close that could not write the rollback journal's mode back).
TEST(Database, AReadOnlyHomeOpensTheLibraryClosedOrCutShort)
{
    LibraryDb lib(LibraryDb::Start::None);
    const QString documents = lib.home.file(QStringLiteral("Documents"));
    QDir().mkpath(documents);
    const QByteArray folder = QFile::encodeName(documents);
    if (!ownMountNamespace::mountTmpfs(folder, "Database.AReadOnlyHomeOpensTheLibraryClosedOrCutShort", "size=8m"))
        return;
    struct Unmount {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{folder};
    const QString path = SqliteDataPersistence::databasePath();
    const QString aside = lib.home.file(QStringLiteral("aside"));
    const QStringList files{QStringLiteral("mubix2.sqlite"), QStringLiteral("mubix2.sqlite-wal"),
                            QStringLiteral("mubix2.sqlite-shm")};
    enum class Left { Closed, CutShort, LogWithoutIndex, ClosedInLogMode };
    const struct {
        const char* name;
        Left left;
    } cases[] = {{"closed", Left::Closed},
                 {"cut short", Left::CutShort},
                 {"the log without its index", Left::LogWithoutIndex},
                 {"closed in the log's mode", Left::ClosedInLogMode}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool cutShort = c.left == Left::CutShort || c.left == Left::LogWithoutIndex;
        ASSERT_EQ(::mount("tmpfs", folder.constData(), nullptr, MS_REMOUNT, nullptr), 0) << std::strerror(errno);
        for (const QString& f : files)
            QFile::remove(documents + QLatin1Char('/') + f);
        {
            LibraryDb::db()->initDataPersistence();
            ASSERT_TRUE(LibraryDb::db()->executeUpdate(QStringLiteral("INSERT INTO playlist (listname) VALUES ('a')")));
            ASSERT_TRUE(
                LibraryDb::db()->exeTransactionCode(QStringLiteral("INSERT INTO playlist (listname) VALUES ('b')")));
            if (cutShort) {
                // The files as a process that ended without closing the library leaves them.
                QDir(aside).removeRecursively();
                QDir().mkpath(aside);
                for (const QString& f : files)
                    ASSERT_TRUE(QFile::copy(documents + QLatin1Char('/') + f, aside + QLatin1Char('/') + f))
                        << f.toStdString();
            }
            DataPersistenceFactory::reset();
        }
        if (cutShort) {
            for (const QString& f : files) {
                QFile::remove(documents + QLatin1Char('/') + f);
                if (c.left == Left::LogWithoutIndex && f.endsWith(QLatin1String("-shm")))
                    continue;
                ASSERT_TRUE(QFile::copy(aside + QLatin1Char('/') + f, documents + QLatin1Char('/') + f))
                    << f.toStdString();
            }
        }
        if (c.left == Left::ClosedInLogMode) {
            SqliteConnection logged;
            ASSERT_TRUE(logged.open(path));
            ASSERT_EQ(logged.query(QStringLiteral("PRAGMA journal_mode=WAL")).value(0).value(QStringLiteral("journal_mode")),
                      QStringLiteral("wal"));
        }
        EXPECT_EQ(QFile::exists(path + QStringLiteral("-wal")), cutShort);
        ASSERT_EQ(::mount("tmpfs", folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);

        LibraryDb::db()->initDataPersistence();
        EXPECT_TRUE(LibraryDb::db()->isReadOnly());
        EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM playlist WHERE listname IN ('a', 'b')")), 2);
        DataPersistenceFactory::reset();
    }
}

// A statement that a batch runs stays prepared while other statements fill the connection's
// cache and empty it; a value bound once stays for every run, texts longer than the last
// included.
TEST(Database, ABatchStatementOutlivesAFullStatementCache)
{
    TempHome home;
    SqliteConnection c;
    ASSERT_TRUE(c.open(home.file(QStringLiteral("batch.sqlite"))));
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE t (name TEXT, kind INTEGER, n INTEGER)")));
    SqliteStatement insert(c, QStringLiteral("INSERT INTO t (name, kind, n) VALUES (?1, ?2, ?3)"));
    ASSERT_TRUE(insert.isValid());
    ASSERT_TRUE(insert.bindInt(2, 7));
    const QStringList names = {QStringLiteral("short"), QStringLiteral("a name longer than the one before it"),
                               QString(), QStringLiteral("ü")};
    for (int i = 0; i < names.size(); ++i) {
        for (int k = 0; k < 70; ++k) // more texts than the cache holds
            ASSERT_TRUE(c.exec(QStringLiteral("SELECT %1").arg(i * 100 + k)));
        ASSERT_TRUE(insert.run([&](SqliteStatement& s) { return s.bindText(1, names.at(i)) && s.bindInt(3, i); }));
    }
    bool ok = false;
    const QList<QVariantMap> rows = c.query(QStringLiteral("SELECT name, kind, n FROM t ORDER BY n"), {}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(rows.at(i).value(QStringLiteral("name")).toString(),
                  names.at(i).isNull() ? QString("") : names.at(i));
        EXPECT_EQ(rows.at(i).value(QStringLiteral("kind")).toInt(), 7);
    }
}
