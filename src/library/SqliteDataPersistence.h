#pragma once

#include "library/DataPersistence.h"
#include "library/ResultSet.h"

#include <QMutex>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class DatabaseQueue;
class SqliteConnection;

// The database object: one SQLite connection to "mubix2.sqlite" behind a serial queue. Any
// thread may call it; each statement runs on the queue while the caller waits. Every value from
// outside goes in as a bound parameter ("?"), never pasted into the SQL text. Before it is
// opened (or when opening failed) every statement reports failure.
class SqliteDataPersistence : public DataPersistence {
public:
    SqliteDataPersistence();
    ~SqliteDataPersistence() override;

    // Opens (or reopens) the database file, first copying the prepared file into place when no
    // file exists yet. A file that fails SQLite's quick check is damaged: see startAfresh.
    void initDataPersistence();
    // Keeps the damaged database file beside the new one under a dated name
    // ("mubix2.sqlite.damaged-<yyyyMMdd-HHmmss>", with its journal files), logs why, and opens a
    // fresh copy of the prepared file (or of the file `from` names) in its place. A file that was
    // there before this start (an empty one too) was the user's library: the fresh one owes the
    // relisting of the downloaded songs and a notice (LibraryRebuild), from before the file moves.
    void startAfresh(const QString& reason, const QString& from = QString());
    // The name the user's damaged file was kept under when the last open set it aside; empty
    // when it did not, or when the file set aside was one this start made.
    QString setAsidePath() const;
    // Closes the connection and stops the queue; statements fail afterwards. For shutdown and
    // tests.
    void close();
    bool isOpen() const;

    bool executeUpdate(const QString& sql, const QVariantList& args = {});
    // Row id of the last insert when the statement ran, else 0.
    qint64 executeUpdateReturnRowId(const QString& sql, const QVariantList& args = {});
    bool executeUpdateWithArg(const QString& sql, const QVariantList& args);
    // Queues the statement and returns at once, for a write nobody waits for; a failure is
    // logged. Statements issued after it, from any thread, run after it.
    void executeUpdateLater(const QString& sql, const QVariantList& args = {});
    // nullptr for an empty text or no open database; a result without rows when the statement
    // failed.
    std::unique_ptr<ResultSet> executeQuery(const QString& sql, const QVariantList& args = {});
    std::unique_ptr<ResultSet> executeQueryNew(const QString& sql, const QVariantList& args = {});

    // Bracket a batch for the caller; they open no database transaction (see runInTransaction).
    bool beginTransaction() { return true; }
    bool endTransaction() { return true; }
    // Runs the statement in an exclusive transaction of its own: committed or rolled back.
    bool exeTransactionCode(const QString& sql, const QVariantList& args = {});
    // Runs the statements in order in one transaction; stops and rolls back at the first
    // failure. False for an empty list.
    bool exeTransactionCodeWithSqls(const QStringList& sqls);

    // Runs fn as one task on the queue, the caller waiting: the statements it issues run at once
    // on the queue's thread instead of a hand-over to it and back each. fn must not wait for
    // another thread that may be waiting for the database. Without an open database fn runs on
    // the caller's thread (its statements fail as any do then).
    void runOnQueue(const std::function<void()>& fn);
    // Queues fn as one task on the queue and returns at once; statements issued after it, from
    // any thread, run after it. Without an open database fn runs on the caller's thread.
    void runOnQueueLater(std::function<void()> fn);

    // Runs fn as one task on the queue inside one exclusive transaction, so that no statement of
    // another thread runs between its statements; fn works on the connection directly and
    // returns false to roll back. True when committed.
    bool runInTransaction(const std::function<bool(SqliteConnection&)>& fn);
    // Runs step(0) … step(count - 1) in order as one task on the queue inside one transaction, so
    // that a batch of small writes waits for one commit instead of one each. Each step is one
    // statement through this object; one that fails is left out while the others are kept, as
    // when each ran alone. Returns which steps were kept: none when the transaction could not
    // begin or commit, or when a failure ended it (a full disk). step must not wait for another
    // thread that may be waiting for the database.
    QList<bool> runStepsInTransaction(int count, const std::function<bool(int)>& step);

    // True when the open file can only be read (see SqliteConnection::isReadOnly).
    bool isReadOnly();

    // True when a table of that name exists, compared without regard to case.
    bool tableExists(const QString& name);

    // Copies the database file to backupPath() while no statement runs, unless the connection's
    // last statement failed. The earlier backup stays whole until the new one is complete. True
    // when the copy was made.
    bool backup();
    // When the connection's last statement found the file malformed (SQLite's SQLITE_CORRUPT),
    // sets the damaged file aside as startAfresh does, opens a copy of the backup in its place
    // (of the prepared file when there is no backup) and runs the schema steps. Else nothing.
    void checkDataInvalid();

    // <documents>/mubix2.sqlite
    static QString databasePath();
    // <documents>/mubix2_backup.sqlite
    static QString backupPath();
    // The prepared database of the application bundle, made at build time.
    static QString bundledDatabasePath();
    // Tests point the bundle copy elsewhere; an empty path restores the built one.
    static void setBundledDatabasePath(const QString& path);

private:
    // Opens the file on a new queue; false when SQLite cannot open it or its check fails, with
    // the reason in problem (the connection stays open in the second case).
    bool openAndCheck(QString* problem);

    template <typename T> T onQueue(T failure, const std::function<T(SqliteConnection&)>& task);

    mutable QMutex m_lock; // guards creating and replacing the queue and connection
    std::shared_ptr<DatabaseQueue> m_queue;
    std::shared_ptr<SqliteConnection> m_connection;
    QString m_setAsidePath;      // guarded by m_lock
    bool m_fileWasThere = false; // the file opened was there before this start; guarded by m_lock
    bool m_writeAhead = false;   // the open file's commits go to its write-ahead log; guarded by m_lock
};
