#pragma once

// Brings the database file to the current schema version at start-up. The version lives in the
// one row of "db_version"; every step above the stored version runs once, in order.
class DBVersionControl {
public:
    static constexpr int kCurrentVersion = 18;

    DBVersionControl() = delete;

    // The start-up entry point, run right after the database is opened. A database that does not
    // reach the current version (or a newer one) with its tables is damaged: it is set aside, a
    // fresh one is brought up instead, and the answer says whether that one made it.
    static bool makeChangeOnDBTable();
    static bool isVersionTableExist();
    static bool addVersionTable();
    // Version of the first row; 0 when there is none.
    static int dbVersion();
    static void makeTableChange(int storedVersion);
    static bool addNetListOfflineTable();
    static bool addDownTaskCopyTable();
    static bool addPlayStatisticTable();
    // Merges the search history of an older installation's "BooKMark.sqlite" once.
    static void mergeBookMarkContent();

private:
    // Runs the steps; true when the version and the tables are there afterwards.
    static bool migrate();
    static bool tableCountAboveZero(const char* table);
    static bool hasVersionRow();
};
