#include "library/SqliteDataPersistence.h"

#include "library/DBVersionControl.h"
#include "library/DatabaseQueue.h"
#include "library/LibraryRebuild.h"
#include "library/SqliteConnection.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/Clock.h"
#include "platform/KeptFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <utility>

namespace {

QMutex g_bundleMutex;
QString& bundleOverride()
{
    static QString path;
    return path;
}

// SQLite accepts the threading mode only before its first connection opens; a later call fails
// harmlessly and each connection asks for the full mutex itself.
void requestSerializedMode()
{
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_SERIALIZED);
        return true;
    }();
    Q_UNUSED(once);
}

// The files SQLite keeps beside a database while it writes; they belong to that file alone.
const QStringList kCompanions = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

void placePreparedFile(const QString& path, const QString& bundled)
{
    if (QFile::exists(path) || bundled.isEmpty() || !QFile::exists(bundled))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A copy cut by a full disk would pass for a damaged library; the helper leaves none.
    if (platform::KeptFile::copy(bundled, path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    else
        qWarning("Database: cannot copy the prepared file %s to %s", qPrintable(bundled), qPrintable(path));
}

// "<path>.damaged-<yyyyMMdd-HHmmss>", numbered when that name is taken.
QString damagedName(const QString& path)
{
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFile::exists(name); ++n)
        name = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return name;
}

// While the library is open its commits go to a write-ahead log: a commit waits for one sync of
// the log, where the rollback journal waits for four (the journal twice, the file, the folder).
// Every commit still reaches the disk before it returns (synchronous FULL, which the log would
// otherwise relax to syncing at checkpoints only), so a power cut keeps every commit made and
// leaves none half-done. A file that can only be read keeps its journal, as does one whose log
// cannot be made (the log's index is a file beside it): commits then work as before. An empty
// file is left as it is: the schema check sets it aside unwritten. True when the log is in use.
bool writeAheadWhileOpen(SqliteConnection& c)
{
    if (c.isReadOnly())
        return false;
    const QList<QVariantMap> pages = c.query(QStringLiteral("PRAGMA page_count"));
    if (pages.isEmpty() || pages.first().first().toLongLong() == 0)
        return false;
    if (!c.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        qWarning("Database: the commits' wait for the disk could not be set");
    const QList<QVariantMap> mode = c.query(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!mode.isEmpty() && mode.first().first().toString() == QLatin1String("wal"))
        return true;
    qWarning("Database: no write-ahead log (%s); commits go through the rollback journal",
             qPrintable(c.lastErrorMessage()));
    return false;
}

// The file closes with the log emptied into it and the rollback journal's mode written back, as
// the prepared file has it: SQLite opens a file in the log's mode only beside the log's index,
// which a home on a read-only file system cannot make, so that such a home opens the library
// after a clean end. (After a crash the log and its index are both left there, and SQLite reads
// them without writing.)
void rollbackJournalAtClose(SqliteConnection& c)
{
    const QList<QVariantMap> mode = c.query(QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (mode.isEmpty() || mode.first().first().toString() != QLatin1String("delete"))
        qWarning("Database: closed with its write-ahead log (%s); a read-only home opens it only beside the log",
                 qPrintable(c.lastErrorMessage()));
}

} // namespace

SqliteDataPersistence::SqliteDataPersistence() = default;

SqliteDataPersistence::~SqliteDataPersistence() { close(); }

QString SqliteDataPersistence::databasePath()
{
    return platform::AppHome::documentsPath() + QStringLiteral("/mubix2.sqlite");
}

QString SqliteDataPersistence::bundledDatabasePath()
{
    QMutexLocker l(&g_bundleMutex);
    if (!bundleOverride().isEmpty())
        return bundleOverride();
    // The build makes the prepared database into the bundle beside the executable.
    return platform::AppBundle::resourcePath(QStringLiteral("mubix2.sqlite"));
}

void SqliteDataPersistence::setBundledDatabasePath(const QString& path)
{
    QMutexLocker l(&g_bundleMutex);
    bundleOverride() = path;
}

void SqliteDataPersistence::initDataPersistence()
{
    bool wasThere = false;
    {
        QMutexLocker l(&m_lock);
        m_setAsidePath.clear();
        wasThere = m_fileWasThere = QFile::exists(databasePath());
    }
    // SQLite would make an empty file that the full disk keeps empty, which the next start would
    // take for a damaged library of the user's: the library stays unopened.
    if (!wasThere && platform::AppHome::writeState() != platform::AppHome::WriteState::Writable) {
        qWarning("Database: %s is not made: the home takes no writes", qPrintable(databasePath()));
        return;
    }
    placePreparedFile(databasePath(), bundledDatabasePath());
    requestSerializedMode();
    QString problem;
    if (openAndCheck(&problem))
        return;
    if (isOpen())
        startAfresh(problem);
    else
        qWarning("Database: cannot open %s: %s", qPrintable(databasePath()), qPrintable(problem));
}

bool SqliteDataPersistence::openAndCheck(QString* problem)
{
    const QString path = databasePath();
    auto connection = std::make_shared<SqliteConnection>();
    auto queue = std::make_shared<DatabaseQueue>();
    // The new queue takes the old one's place before the file opens on it, so that a statement
    // asked meanwhile, from any thread, waits in the queue behind the open rather than on the
    // lock: the open waits for the disk (on a slow disk, seconds), and no lock is held across it.
    // (The old queue, and the wait for its thread's end, go after the lock is released.)
    std::shared_ptr<DatabaseQueue> oldQueue;
    std::shared_ptr<SqliteConnection> oldConnection;
    {
        QMutexLocker l(&m_lock);
        oldQueue = std::exchange(m_queue, queue);
        oldConnection = std::exchange(m_connection, connection);
        m_writeAhead = false;
    }
    oldQueue.reset();
    oldConnection.reset();
    bool opened = false;
    bool healthy = false;
    bool writeAhead = false;
    queue->sync([&] {
        opened = connection->open(path);
        if (!opened)
            *problem = connection->lastErrorMessage();
        else
            healthy = connection->quickCheck(problem);
        if (healthy)
            writeAhead = writeAheadWhileOpen(*connection);
    });
    std::shared_ptr<DatabaseQueue> unopened;
    {
        QMutexLocker l(&m_lock);
        // A close() meanwhile took the queue out; it stays closed.
        if (m_queue != queue)
            return healthy;
        if (opened) {
            m_writeAhead = writeAhead;
        } else {
            unopened = std::exchange(m_queue, nullptr);
            m_connection.reset();
        }
    }
    return healthy;
}

void SqliteDataPersistence::startAfresh(const QString& reason, const QString& from)
{
    close();
    const QString path = databasePath();
    const QString kept = damagedName(path);
    bool usersFile = false;
    {
        QMutexLocker l(&m_lock);
        usersFile = std::exchange(m_fileWasThere, false);
    }
    // Owed before the file moves: a start that ends in between still relists and tells.
    const LibraryRebuild::Debts owedBefore = LibraryRebuild::owed();
    if (usersFile)
        LibraryRebuild::setOwed(owedBefore | LibraryRebuild::Debt::Relisting | LibraryRebuild::Debt::Notice);
    bool moved = true;
    for (const QString& companion : kCompanions) {
        if (QFile::exists(path + companion) && !QFile::rename(path + companion, kept + companion))
            moved = false;
    }
    if (!moved) {
        qWarning("Database: %s is damaged (%s) but cannot be moved aside; it stays in use", qPrintable(path),
                 qPrintable(reason));
        if (usersFile)
            LibraryRebuild::setOwed(owedBefore);
        QString ignored;
        openAndCheck(&ignored);
        return;
    }
    qWarning("Database: %s is damaged (%s); kept as %s, a fresh database takes its place", qPrintable(path),
             qPrintable(reason), qPrintable(kept));
    if (usersFile) {
        QMutexLocker l(&m_lock);
        m_setAsidePath = kept;
    }
    placePreparedFile(path, from.isEmpty() ? bundledDatabasePath() : from);
    QString problem;
    if (!openAndCheck(&problem))
        qWarning("Database: the fresh database %s fails too: %s", qPrintable(path), qPrintable(problem));
}

void SqliteDataPersistence::close()
{
    // The queue and connection leave first: the last statements and the close run without the
    // lock, which no one holds across a wait for the queue's thread. Statements asked after this
    // fail as without an open database; those queued before run before the close.
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<SqliteConnection> connection;
    bool writeAhead = false;
    {
        QMutexLocker l(&m_lock);
        queue = std::exchange(m_queue, nullptr);
        connection = std::exchange(m_connection, nullptr);
        writeAhead = std::exchange(m_writeAhead, false);
    }
    if (queue && connection) {
        queue->sync([connection, writeAhead] {
            if (writeAhead)
                rollbackJournalAtClose(*connection);
            connection->close();
        });
    }
}

QString SqliteDataPersistence::setAsidePath() const
{
    QMutexLocker l(&m_lock);
    return m_setAsidePath;
}

bool SqliteDataPersistence::isOpen() const
{
    QMutexLocker l(&m_lock);
    return m_queue != nullptr;
}

template <typename T> T SqliteDataPersistence::onQueue(T failure, const std::function<T(SqliteConnection&)>& task)
{
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<SqliteConnection> connection;
    {
        QMutexLocker l(&m_lock);
        queue = m_queue;
        connection = m_connection;
    }
    if (!queue || !connection)
        return failure;
    T result = failure;
    queue->sync([&] { result = task(*connection); });
    return result;
}

bool SqliteDataPersistence::executeUpdate(const QString& sql, const QVariantList& args)
{
    if (sql.isEmpty())
        return false;
    return onQueue<bool>(false, [&](SqliteConnection& c) { return c.exec(sql, args); });
}

qint64 SqliteDataPersistence::executeUpdateReturnRowId(const QString& sql, const QVariantList& args)
{
    if (sql.isEmpty())
        return 0;
    return onQueue<qint64>(0,
                           [&](SqliteConnection& c) -> qint64 { return c.exec(sql, args) ? c.lastInsertRowId() : 0; });
}

void SqliteDataPersistence::runOnQueue(const std::function<void()>& fn)
{
    std::shared_ptr<DatabaseQueue> queue;
    {
        QMutexLocker l(&m_lock);
        queue = m_queue;
    }
    if (queue)
        queue->sync(fn);
    else
        fn();
}

void SqliteDataPersistence::runOnQueueLater(std::function<void()> fn)
{
    std::shared_ptr<DatabaseQueue> queue;
    {
        QMutexLocker l(&m_lock);
        queue = m_queue;
    }
    if (queue)
        queue->async(std::move(fn));
    else
        fn();
}

void SqliteDataPersistence::executeUpdateLater(const QString& sql, const QVariantList& args)
{
    std::shared_ptr<DatabaseQueue> queue;
    std::shared_ptr<SqliteConnection> connection;
    {
        QMutexLocker l(&m_lock);
        queue = m_queue;
        connection = m_connection;
    }
    if (sql.isEmpty() || !queue || !connection) {
        qWarning("Database: no open database for a queued statement");
        return;
    }
    queue->async([connection, sql, args] { connection->exec(sql, args); });
}

bool SqliteDataPersistence::executeUpdateWithArg(const QString& sql, const QVariantList& args)
{
    return executeUpdate(sql, args);
}

std::unique_ptr<ResultSet> SqliteDataPersistence::executeQuery(const QString& sql, const QVariantList& args)
{
    if (sql.isEmpty())
        return nullptr;
    using Rows = std::shared_ptr<ResultSet>;
    Rows rows =
        onQueue<Rows>(nullptr, [&](SqliteConnection& c) { return std::make_shared<ResultSet>(c.select(sql, args)); });
    if (!rows)
        return nullptr;
    return std::make_unique<ResultSet>(std::move(*rows));
}

std::unique_ptr<ResultSet> SqliteDataPersistence::executeQueryNew(const QString& sql, const QVariantList& args)
{
    return executeQuery(sql, args);
}

bool SqliteDataPersistence::runInTransaction(const std::function<bool(SqliteConnection&)>& fn)
{
    return onQueue<bool>(false, [&](SqliteConnection& c) {
        // Inside a transaction already open (a batch of steps run as one), fn runs as a savepoint
        // of it: rolled back alone, or kept with the rest.
        const bool nested = c.inTransaction();
        const QString begin = nested ? QStringLiteral("SAVEPOINT nested") : QStringLiteral("BEGIN EXCLUSIVE TRANSACTION");
        const QString commit = nested ? QStringLiteral("RELEASE nested") : QStringLiteral("COMMIT TRANSACTION");
        const auto rollback = [&c, nested] {
            c.exec(nested ? QStringLiteral("ROLLBACK TO nested") : QStringLiteral("ROLLBACK TRANSACTION"));
            if (nested)
                c.exec(QStringLiteral("RELEASE nested"));
        };
        if (!c.exec(begin))
            return false;
        bool ok = false;
        try {
            ok = fn(c);
        } catch (...) {
            rollback();
            throw;
        }
        if (ok && c.exec(commit))
            return true;
        rollback();
        return false;
    });
}

QList<bool> SqliteDataPersistence::runStepsInTransaction(int count, const std::function<bool(int)>& step)
{
    QList<bool> kept(qMax(count, 0), false);
    const bool committed = runInTransaction([&](SqliteConnection& c) {
        for (int i = 0; i < count; ++i) {
            kept[i] = step(i);
            // SQLite ends the transaction itself on some failures (a full disk, no memory): the
            // steps after it would each commit alone, and what went before is undone.
            if (!kept[i] && !c.inTransaction())
                return false;
        }
        return true;
    });
    if (!committed && count > 0) {
        qWarning("Database: a batch of %d statements was not committed; none of them is kept", count);
        kept.fill(false);
    }
    return kept;
}

bool SqliteDataPersistence::exeTransactionCode(const QString& sql, const QVariantList& args)
{
    if (sql.isEmpty())
        return false;
    return runInTransaction([&](SqliteConnection& c) { return c.exec(sql, args); });
}

bool SqliteDataPersistence::exeTransactionCodeWithSqls(const QStringList& sqls)
{
    const bool ran = runInTransaction([&](SqliteConnection& c) {
        for (const QString& sql : sqls)
            if (!c.exec(sql))
                return false;
        return true;
    });
    return ran && !sqls.isEmpty();
}

bool SqliteDataPersistence::isReadOnly()
{
    return onQueue<bool>(false, [](SqliteConnection& c) { return c.isReadOnly(); });
}

bool SqliteDataPersistence::tableExists(const QString& name)
{
    auto rs = executeQuery(QStringLiteral("select [sql] from sqlite_master where [type] = 'table' and lower(name) = ?"),
                           {name.toLower()});
    return rs && rs->next();
}

QString SqliteDataPersistence::backupPath()
{
    return platform::AppHome::documentsPath() + QStringLiteral("/mubix2_backup.sqlite");
}

bool SqliteDataPersistence::backup()
{
    const QString path = databasePath();
    // A task of the queue: no statement changes the file while it is copied.
    return onQueue<bool>(false, [&path](SqliteConnection& c) {
        if (c.lastErrorCode() != SQLITE_OK) {
            qWarning("Database: no backup after a failed statement (%s)", qPrintable(c.lastErrorMessage()));
            return false;
        }
        // The commits still in the write-ahead log go into the file first: a copy of the file
        // alone would leave them out.
        bool ran = false;
        const QList<QVariantMap> checkpoint = c.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, &ran);
        if (!ran || checkpoint.value(0).value(QStringLiteral("busy")).toInt() != 0) {
            qWarning("Database: no backup, the write-ahead log was not emptied into the file (%s)",
                     qPrintable(c.lastErrorMessage()));
            return false;
        }
        return platform::KeptFile::copy(path, backupPath());
    });
}

void SqliteDataPersistence::checkDataInvalid()
{
    const int code = onQueue<int>(SQLITE_OK, [](SqliteConnection& c) { return c.lastErrorCode(); });
    if (code != SQLITE_CORRUPT)
        return;
    const QString saved = backupPath();
    // The damaged file is kept, not deleted: the backup may be older than what it still holds.
    startAfresh(QStringLiteral("a statement found it malformed"), QFile::exists(saved) ? saved : QString());
    DBVersionControl::makeChangeOnDBTable();
}
