#pragma once

#include <QString>

// Tests for a table by its exact name in "sqlite_master" and creates it when missing, for the
// tables that their own gateway creates on first use.
class TableCheck {
public:
    TableCheck() = delete;

    static bool hasTable(const QString& name);
    // Whether the table has the column (names compare without regard to case, as SQLite's do).
    static bool hasColumn(const QString& table, const QString& column);
    // Runs createSql when the table is missing; true when the table was there or was created.
    static bool ensure(const QString& name, const QString& createSql);
};
