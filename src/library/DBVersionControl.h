#pragma once

// Brings the database file to the current schema version at start-up. The version lives in the
// one row of "db_version"; every step above the stored version runs once, in order.
class DBVersionControl {
public:
    static constexpr int kCurrentVersion = 18;

    DBVersionControl() = delete;

    // The start-up entry point, run right after the database is opened.
    static void makeChangeOnDBTable();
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
    static bool tableCountAboveZero(const char* table);
    static bool hasVersionRow();
};
