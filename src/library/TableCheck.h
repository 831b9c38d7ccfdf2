#pragma once

#include <QString>

// Tests for a table by its exact name in "sqlite_master" and creates it when missing, for the
// tables that their own gateway creates on first use.
class TableCheck {
public:
    TableCheck() = delete;

    static bool hasTable(const QString& name);
    // Runs createSql when the table is missing; true when the table was there or was created.
    static bool ensure(const QString& name, const QString& createSql);
};
