#pragma once

#include "support/TempHome.h"

#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"

#include <QFile>
#include <sqlite3.h>

#include <gtest/gtest.h>

// A fresh home with the application database opened from the prepared file and brought to the
// current version, as at a first start (or, with Start::None, not opened at all). Closes the
// database when it ends.
class LibraryDb {
public:
    TempHome home;

    enum class Start { Migrated, OpenedOnly, None };
    explicit LibraryDb(Start start = Start::Migrated)
    {
        if (start != Start::None)
            db()->initDataPersistence();
        if (start == Start::Migrated)
            DBVersionControl::makeChangeOnDBTable();
    }
    ~LibraryDb() { DataPersistenceFactory::reset(); }

    static std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }

    // Runs a SQL script straight into a database file (test set-up only).
    static void runScript(const QString& path, const QString& script)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(raw, script.toUtf8().constData(), nullptr, nullptr, &error);
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        sqlite3_close(raw);
        ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
    }

    static QString readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    int count(const QString& sql)
    {
        auto rs = db()->executeQuery(sql);
        return rs && rs->next() ? rs->queryIntValue(rs->rows().first().firstKey()) : -1;
    }

    QStringList columnsOf(const QString& table)
    {
        QStringList names;
        auto rs = db()->executeQuery(QStringLiteral("PRAGMA table_info('%1')").arg(table));
        while (rs && rs->next())
            names << rs->queryStringValue(QStringLiteral("name"));
        return names;
    }

    // First in the object, so the home outlives the database.
};
