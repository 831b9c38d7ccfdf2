#pragma once

#include <QString>

// Brings the database file to the current schema version at start-up. The version lives in the
// one row of "db_version"; every step above the stored version runs once, in order.
class DBVersionControl {
public:
    static constexpr int kCurrentVersion = 18;

    DBVersionControl() = delete;

    // What the last start-up found that keeps the library from working as usual; the user hears
    // of it once.
    enum class Problem {
        None,
        Unopened,              // SQLite could not open the file: the library is empty
        ReadOnly,              // the file can only be read: the library shows, changes are not kept
        NewerVersion,          // a newer version of the application wrote the file
        NotUpgraded,           // the steps did not bring the file to the current version
        SetAside,              // the file was damaged: kept aside, a fresh library took its place
        SetAsideSongsUnlisted, // as SetAside, while some downloaded songs are not listed again yet
    };

    // The start-up entry point, run right after the database is opened; true when the file is at
    // the current version (or a newer one) with its tables. A file that holds none of the
    // application's tables is set aside and a fresh one brought up instead. A file of the user's
    // is never set aside for its schema: one that cannot be written or brought up to date stays
    // in use as it is, and lastProblem() says what failed.
    static bool makeChangeOnDBTable();
    // What the last start-up found; else, while the user is still owed the notice of a library
    // set aside for damage (at this start or an earlier one cut short), SetAside, or
    // SetAsideSongsUnlisted while the downloaded songs are still owed too (LibraryRebuild).
    static Problem lastProblem();
    static bool isVersionTableExist();
    static bool addVersionTable();
    // Version of the first row; 0 when there is none.
    static int dbVersion();
    static void makeTableChange(int storedVersion);
    static bool addNetListOfflineTable();
    static bool addDownTaskCopyTable();
    // The mirror of the task table with a copy of its rows, in one transaction.
    static bool addDownTaskCopyTableWithRows();
    static bool addPlayStatisticTable();
    // Merges the search history of an older installation's "BooKMark.sqlite" once.
    static void mergeBookMarkContent();

private:
    static QString downTaskCopyTableSql();
    // Runs the steps; true when the version and the tables are there afterwards.
    static bool migrate();
    // Brings the open file up, or says why it stays as it is.
    static Problem bringUp();
    static bool holdsApplicationTables();
    static bool reachedCurrentVersion();
    static bool tableCountAboveZero(const char* table);
    static bool hasVersionRow();
};
