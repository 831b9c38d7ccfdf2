#include "LibraryDb.h"

#include "library/SqliteConnection.h"

#include <QThread>

#include <atomic>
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
    ASSERT_TRUE(db->executeUpdate(QStringLiteral(
        "CREATE TABLE DownSegment (ID integer primary key, Name text, Size real, Blob blob)")));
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
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("Blob")), 0);          // NULL
    EXPECT_TRUE(rs->queryStringValue(QStringLiteral("Blob")).isNull()); // NULL
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("name")), 0);          // other case: missing
    EXPECT_TRUE(rs->queryStringValue(QStringLiteral("NAME")).isNull());
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->queryIntValue(QStringLiteral("Name")), 42); // leading number of a text
    EXPECT_EQ(rs->queryStringValue(QStringLiteral("ID")), QStringLiteral("2"));
    EXPECT_FALSE(rs->next());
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
    EXPECT_TRUE(db->exeTransactionCodeWithSqls({QStringLiteral("INSERT INTO t VALUES (1)"),
                                                QStringLiteral("INSERT INTO t VALUES (2)")}));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t")), 2);
    EXPECT_FALSE(db->exeTransactionCode(QStringLiteral("INSERT INTO t VALUES ('x', 'y')")));
    EXPECT_EQ(lib.count(QStringLiteral("SELECT count(*) FROM t")), 2);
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
