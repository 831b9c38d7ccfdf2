#include "library/DBVersionControl.h"

#include "library/DataPersistenceFactory.h"
#include "library/LibraryRebuild.h"
#include "library/SqliteConnection.h"
#include "library/TableCheck.h"
#include "platform/AppHome.h"

#include <QFile>
#include <QRegularExpression>

#include <atomic>

namespace {

const QString kVersionTable = QStringLiteral("db_version");
const QString kAllMusic = QStringLiteral("allmusic");
const QString kDownTask = QStringLiteral("DownTask");
const QString kPlayList = QStringLiteral("playlist");

std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }

std::atomic<DBVersionControl::Problem> g_problem{DBVersionControl::Problem::None};

// Column steps ("alter table ... add <column> ...") on one table: each runs only while the table
// lacks its column, so a table created with it, or a step met again, is left as it is.
void addColumns(const QString& table, std::initializer_list<QString> alters)
{
    static const QRegularExpression added(QStringLiteral(R"(\badd\s+(\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : alters)
        if (!TableCheck::hasColumn(table, added.match(sql).captured(1)))
            db()->executeUpdate(sql);
}

QString onAllMusic(const char* format) { return QString::fromLatin1(format).arg(kAllMusic); }

} // namespace

bool DBVersionControl::tableCountAboveZero(const char* table)
{
    return TableCheck::hasTable(QString::fromLatin1(table));
}

bool DBVersionControl::isVersionTableExist() { return tableCountAboveZero("db_version"); }

bool DBVersionControl::addVersionTable()
{
    if (!db()->executeUpdate(QStringLiteral("CREATE TABLE %1 (Version INTEGER NOT NULL DEFAULT 0, "
                                            "Reserve1 TEXT NOT NULL DEFAULT '')")
                                 .arg(kVersionTable)))
        return false;
    return db()->executeUpdate(QStringLiteral("INSERT INTO %1(Version) VALUES(%2)").arg(kVersionTable).arg(0));
}

bool DBVersionControl::hasVersionRow()
{
    auto rs = db()->executeQuery(QStringLiteral("SELECT * FROM %1").arg(kVersionTable));
    return rs && rs->next();
}

int DBVersionControl::dbVersion()
{
    auto rs = db()->executeQuery(QStringLiteral("SELECT * FROM %1").arg(kVersionTable));
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("Version")) : 0;
}

bool DBVersionControl::holdsApplicationTables()
{
    for (const char* table : {"allmusic", "playlist", "DownTask", "listen_cache", "db_version"}) {
        if (tableCountAboveZero(table))
            return true;
    }
    return false;
}

bool DBVersionControl::reachedCurrentVersion()
{
    return dbVersion() >= kCurrentVersion && tableCountAboveZero("allmusic");
}

DBVersionControl::Problem DBVersionControl::lastProblem()
{
    const Problem found = g_problem.load();
    const LibraryRebuild::Debts owed = LibraryRebuild::owed();
    if (found != Problem::None || !owed.testFlag(LibraryRebuild::Debt::Notice))
        return found;
    return owed.testFlag(LibraryRebuild::Debt::Relisting) ? Problem::SetAsideSongsUnlisted : Problem::SetAside;
}

bool DBVersionControl::makeChangeOnDBTable()
{
    if (!db()->isOpen()) {
        qWarning("Database: no open database to bring to version %d", kCurrentVersion);
        g_problem = Problem::Unopened;
        return false;
    }
    // A file without any of the prepared file's tables is no library of the user's (an empty
    // file, say): it is set aside before a step writes into it.
    if (!holdsApplicationTables())
        db()->startAfresh(QStringLiteral("it holds none of the application's tables"));
    g_problem = bringUp();
    return reachedCurrentVersion();
}

DBVersionControl::Problem DBVersionControl::bringUp()
{
    const QString path = SqliteDataPersistence::databasePath();
    if (db()->isReadOnly()) {
        qWarning("Database: %s can only be read (at version %d of %d); the library is shown as it is and "
                 "changes are not kept",
                 qPrintable(path), dbVersion(), kCurrentVersion);
        return Problem::ReadOnly;
    }
    const int stored = isVersionTableExist() ? dbVersion() : 0;
    if (!migrate()) {
        qWarning("Database: %s stays at version %d of %d%s; the library stays in use as it is", qPrintable(path),
                 dbVersion(), kCurrentVersion, tableCountAboveZero("allmusic") ? "" : ", without its song table");
        return Problem::NotUpgraded;
    }
    if (stored > kCurrentVersion) {
        qWarning("Database: %s was written by a newer version of the application (version %d of %d)",
                 qPrintable(path), stored, kCurrentVersion);
        return Problem::NewerVersion;
    }
    return Problem::None;
}

bool DBVersionControl::migrate()
{
    const auto steps = [] {
        int version = 0;
        if (!isVersionTableExist())
            addVersionTable();
        else
            version = dbVersion();
        makeTableChange(version);
    };
    // The steps go to the file in one transaction. A new library takes every step, and a commit
    // of each (two dozen) waited for the disk three or four times: on a busy disk seconds, which
    // the window's own first writes queued behind. A step that fails is left out as before; the
    // others are kept. Where no transaction can be opened, they run one by one.
    if (!db()->runInTransaction([&steps](SqliteConnection&) {
            steps();
            return true;
        }))
        steps();
    return reachedCurrentVersion();
}

bool DBVersionControl::addNetListOfflineTable()
{
    return db()->executeUpdate(QStringLiteral("CREATE TABLE %1 (userID text NOT NULL DEFAULT '', listID text NOT NULL "
                                              "DEFAULT '', offlineState INTEGER NOT NULL DEFAULT 0)")
                                   .arg(QStringLiteral("netOfflineList")));
}

namespace {
const char* const kDownTaskCopyColumns = "SavePath, TempPath, DownProgress, SongURL, FileSize, FileName, FileHash, "
                                         "FileDuration, QualityType, SuperMp3Hash, SuperMp3FileSize, Mp3FileSize, "
                                         "M4aFileSize, AddedTime";
} // namespace

bool DBVersionControl::addDownTaskCopyTable() { return db()->executeUpdate(downTaskCopyTableSql()); }

// The mirror and its rows come together or not at all, so that a start that could not copy the
// rows (a full disk) copies them at the next start. The columns are named: the task table may
// have gained its later columns already.
bool DBVersionControl::addDownTaskCopyTableWithRows()
{
    const QString copy = QStringLiteral("INSERT INTO DownTaskCopy (%1) SELECT %1 FROM DownTask")
                             .arg(QLatin1String(kDownTaskCopyColumns));
    return db()->runInTransaction(
        [&copy](SqliteConnection& c) { return c.exec(downTaskCopyTableSql()) && c.exec(copy); });
}

QString DBVersionControl::downTaskCopyTableSql()
{
    return QStringLiteral("CREATE TABLE DownTaskCopy (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,SavePath TEXT "
                       "NOT NULL DEFAULT '',TempPath TEXT NOT NULL DEFAULT '',DownProgress real NOT NULL DEFAULT "
                       "0,SongURL TEXT NOT NULL DEFAULT '',FileSize real NOT NULL DEFAULT 0,FileName TEXT NOT "
                       "NULL DEFAULT '',FileHash TEXT NOT NULL DEFAULT '',FileDuration real NOT NULL DEFAULT 0, "
                       "QualityType integer not null default 0, SuperMp3Hash TEXT NOT NULL DEFAULT '', "
                       "SuperMp3FileSize REAL NOT NULL DEFAULT 0.0, Mp3FileSize REAL NOT NULL DEFAULT 0.0, "
                       "M4aFileSize REAL NOT NULL DEFAULT 0.0, AddedTime REAL NOT NULL DEFAULT 0.0);");
}

bool DBVersionControl::addPlayStatisticTable()
{
    return db()->executeUpdate(
        QStringLiteral("CREATE TABLE PlayStatistic (startTime text NOT NULL DEFAULT '',startDay text NOT NULL "
                       "DEFAULT '', isLocal integer NOT NULL DEFAULT 0, isComplete INTEGER NOT NULL DEFAULT 0, "
                       "playTimeLen REAL NOT NULL DEFAULT 0.0)"));
}

void DBVersionControl::mergeBookMarkContent()
{
    db()->executeUpdate(
        QStringLiteral("create table BookMark(ID integer primary key not null, BookMark text not null, PinYin text)"));
    const QString oldFile = platform::AppHome::documentsPath() + QStringLiteral("/BooKMark.sqlite");
    if (!QFile::exists(oldFile))
        return;
    SqliteConnection old;
    if (!old.open(oldFile, true))
        return;
    const QList<QVariantMap> rows = old.query(QStringLiteral("SELECT * FROM BooKMark"));
    old.close();
    for (const QVariantMap& row : rows)
        db()->executeUpdate(
            QStringLiteral("INSERT INTO BookMark (BookMark,PinYin) VALUES (?,?)"),
            {row.value(QStringLiteral("BookMark")).toString(), row.value(QStringLiteral("PinYin")).toString()});
}

void DBVersionControl::makeTableChange(int v)
{
    if (v < 1)
        addColumns(kAllMusic,
                   {onAllMusic("alter table '%1' add filesize real not null default 0.0"),
                    onAllMusic("alter table '%1' add bitrate integer not null default 0")});
    if (v < 2)
        addColumns(kDownTask, {QStringLiteral("alter table DownTask add QualityType integer not null default 0")});
    if (v < 3)
        addColumns(kAllMusic,
                   {onAllMusic("alter table '%1' add Mp3FileSize REAL NOT NULL DEFAULT 0.0"),
                    onAllMusic("alter table '%1' add M4aFileSize REAL NOT NULL DEFAULT 0.0")});
    if (v < 4)
        addColumns(kAllMusic, {onAllMusic("alter table '%1' add AddedTime REAL NOT NULL DEFAULT 0.0")});
    if (v < 5)
        addColumns(kPlayList, {QStringLiteral("alter table playlist add AddedTime REAL NOT NULL DEFAULT 0.0")});
    if (v < 6)
        addColumns(kAllMusic,
                   {onAllMusic("alter table '%1' add SuperMp3Hash TEXT NOT NULL DEFAULT ''"),
                    onAllMusic("alter table '%1' add SuperMp3FileSize REAL NOT NULL DEFAULT 0.0")});
    if (v < 8)
        addColumns(kDownTask,
                   {QStringLiteral("alter table DownTask add SuperMp3Hash TEXT NOT NULL DEFAULT ''"),
                    QStringLiteral("alter table DownTask add SuperMp3FileSize REAL NOT NULL DEFAULT 0.0")});
    if (v < 9)
        addColumns(kDownTask,
                   {QStringLiteral("alter table DownTask add Mp3FileSize REAL NOT NULL DEFAULT 0.0"),
                    QStringLiteral("alter table DownTask add M4aFileSize REAL NOT NULL DEFAULT 0.0")});
    for (const auto& [step, table] : {std::pair{10, "MyFavor"}, {11, "RecentPlayListTableV3"}}) {
        if (v < step && tableCountAboveZero(table)) {
            const QString t = QString::fromLatin1(table);
            addColumns(t,
                       {QStringLiteral("alter table '%1' add SuperFileSize REAL NOT NULL DEFAULT 0.0").arg(t),
                        QStringLiteral("alter table '%1' add SuperFileHash TEXT NOT NULL DEFAULT ''").arg(t)});
        }
    }
    if (v < 12)
        mergeBookMarkContent();
    if (v < 13)
        addColumns(kDownTask, {QStringLiteral("alter table DownTask add AddedTime REAL NOT NULL DEFAULT 0.0")});
    // Looked at on every start, whatever the version.
    addColumns(kPlayList, {QStringLiteral("alter table playlist add offlineState integer not null default 0")});
    if (v < 15)
        addNetListOfflineTable();
    // The copy follows only a table just created, so a repeated step cannot double the rows.
    if (v < 16 && !TableCheck::hasTable(QStringLiteral("DownTaskCopy")))
        addDownTaskCopyTableWithRows();
    if (v < 17)
        addColumns(kDownTask, {QStringLiteral("alter table DownTask add DownMode INTEGER NOT NULL DEFAULT 0")});
    if (v < 18)
        addPlayStatisticTable();

    if (v >= kCurrentVersion)
        return;
    // A version table without its row gets the row, so the steps do not run at every start.
    if (hasVersionRow())
        db()->executeUpdate(
            QStringLiteral("UPDATE %1 SET Version = %2 WHERE 1 = 1").arg(kVersionTable).arg(kCurrentVersion));
    else
        db()->executeUpdate(
            QStringLiteral("INSERT INTO %1(Version) VALUES(%2)").arg(kVersionTable).arg(kCurrentVersion));
}
