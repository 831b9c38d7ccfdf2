#pragma once

#include "library/ResultSet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite connection. Used only on the database queue (or, for the older search-history
// file, by its one reader). Values are always bound, never pasted into the text; statements are
// kept prepared by their text so a batch of equal statements is prepared once.
class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool open(const QString& path, bool readOnly = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // True when SQLite could open the file for reading only (a read-only file or file system):
    // every write on the connection then fails.
    bool isReadOnly() const;
    // True while a transaction is open on the connection.
    bool inTransaction() const;

    // Runs a statement that returns no rows; true when it ran to completion.
    bool exec(const QString& sql, const QVariantList& args = {});
    // Runs a query and copies every row out; ok reports whether the statement ran.
    ResultSet select(const QString& sql, const QVariantList& args = {}, bool* ok = nullptr);
    // The same, each row as a map from column name to value.
    QList<QVariantMap> query(const QString& sql, const QVariantList& args = {}, bool* ok = nullptr);
    qint64 lastInsertRowId() const;
    int lastErrorCode() const;
    // SQLite's text for the last error of this connection.
    QString lastErrorMessage() const;
    // Runs "PRAGMA quick_check": true when SQLite finds the file sound; otherwise problem gets
    // what it found (or why the check could not run, as for a file that is no database).
    bool quickCheck(QString* problem);

private:
    friend class SqliteStatement; // runs the cached statements of a batch

    bool openWith(const QByteArray& name, int flags, const QString& path);
    bool readsItsSchema();
    static bool isInWriteAheadLogMode(const QString& path);
    bool openLoggedFileReadOnly(const QString& path);

    sqlite3_stmt* prepared(const QString& sql);
    bool bindAll(sqlite3_stmt* stmt, const QVariantList& args);

    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_cache;
    // The statements a live SqliteStatement runs: a full cache keeps them when it empties.
    QList<sqlite3_stmt*> m_pinned;
    // The texts and blobs bound to the last statement. SQLite reads them in place at the step
    // instead of copying each one at the binding, so they live until the next binding.
    std::vector<QByteArray> m_bound;
};
