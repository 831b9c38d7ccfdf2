#include "library/SqliteConnection.h"

#include "library/LibraryLog.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace {
// Enough for every fixed statement of the gateways; a new text beyond it empties the cache.
constexpr int kStatementCacheSize = 64;

// One line per failed statement: the statement's text (values are bound, so none is in it) and
// SQLite's own message.
void logFailure(sqlite3* db, const char* what, const QString& sql)
{
    qCWarning(lcLibrary, "SQL %s failed: %s (%d) in: %s", what, db ? sqlite3_errmsg(db) : "no database",
              db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE, qPrintable(sql.simplified()));
}
}

SqliteConnection::~SqliteConnection() { close(); }

bool SqliteConnection::open(const QString& path, bool readOnly)
{
    close();
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_FULLMUTEX;
    if (!openWith(path.toUtf8(), flags, path))
        return false;
    if (isReadOnly() && !readsItsSchema() && isInWriteAheadLogMode(path))
        return openLoggedFileReadOnly(path);
    return true;
}

bool SqliteConnection::openWith(const QByteArray& name, int flags, const QString& path)
{
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        qCWarning(lcLibrary, "SQL open of %s failed: %s", qPrintable(path), sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool SqliteConnection::readsItsSchema()
{
    return sqlite3_exec(m_db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteConnection::isInWriteAheadLogMode(const QString& path)
{
    // The header's write and read versions are 2 in that mode (1 with a rollback journal).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

// SQLite reads a file left in write-ahead-log mode through the log's index, a file beside it
// that it makes when it is missing; a folder that takes no writes cannot hold it, and the file
// then opens but reads nothing. Such a file is read without a shared index, for reading only:
// - beside its log, with the index kept in this connection's memory, which SQLite does when the
//   connection holds the file for itself before its first read (no other writer can reach a
//   folder that takes no writes, so the file lock, which a file opened for reading cannot take
//   for itself, is left out);
// - without a log, as a file no one changes: every commit is in the file itself.
bool SqliteConnection::openLoggedFileReadOnly(const QString& path)
{
    close();
    const bool withLog = QFileInfo::exists(path + QStringLiteral("-wal"));
    const QByteArray uri = QByteArrayLiteral("file:") + QUrl::toPercentEncoding(path, "/")
                         + (withLog ? QByteArrayLiteral("?mode=ro&vfs=unix-none") : QByteArrayLiteral("?immutable=1"));
    if (!openWith(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, path))
        return false;
    if (withLog && sqlite3_exec(m_db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        qCWarning(lcLibrary, "SQL: %s keeps no log index of its own: %s", qPrintable(path), sqlite3_errmsg(m_db));
    qCWarning(lcLibrary, "SQL: %s is in write-ahead-log mode in a folder that takes no writes; read %s", qPrintable(path),
              withLog ? "with its log, the log's index in memory" : "as it is, without a log");
    return true;
}

void SqliteConnection::close()
{
    for (sqlite3_stmt* s : std::as_const(m_cache))
        sqlite3_finalize(s);
    m_cache.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

sqlite3_stmt* SqliteConnection::prepared(const QString& sql)
{
    if (!m_db) {
        logFailure(nullptr, "prepare", sql);
        return nullptr;
    }
    // A cached statement keeps its last bindings: bindAll binds every parameter again before
    // the statement runs.
    if (sqlite3_stmt* cached = m_cache.value(sql)) {
        sqlite3_reset(cached);
        return cached;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK) {
        logFailure(m_db, "prepare", sql);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt)
        return nullptr; // only blanks or a comment
    if (m_cache.size() >= kStatementCacheSize) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (m_pinned.contains(it.value())) {
                ++it;
                continue;
            }
            sqlite3_finalize(it.value());
            it = m_cache.erase(it);
        }
    }
    m_cache.insert(sql, stmt);
    return stmt;
}

bool SqliteConnection::bindAll(sqlite3_stmt* stmt, const QVariantList& args)
{
    if (args.size() != sqlite3_bind_parameter_count(stmt)) {
        qCWarning(lcLibrary, "SQL bind failed: %lld values for %d parameters in: %s", qlonglong(args.size()),
                  sqlite3_bind_parameter_count(stmt), sqlite3_sql(stmt));
        return false;
    }
    m_bound.clear();
    m_bound.reserve(size_t(args.size()));
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr: rc = sqlite3_bind_null(stmt, index); break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar: rc = sqlite3_bind_int64(stmt, index, v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(stmt, index, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray& b = m_bound.emplace_back(v.toByteArray());
            rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_STATIC);
            break;
        }
        default: {
            // A missing text goes in as the empty text, as the escaping of texts always did.
            const QByteArray& t = m_bound.emplace_back(v.toString().toUtf8());
            rc = sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_STATIC);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            logFailure(m_db, "bind", QString::fromUtf8(sqlite3_sql(stmt)));
            return false;
        }
    }
    return true;
}

bool SqliteConnection::exec(const QString& sql, const QVariantList& args)
{
    sqlite3_stmt* stmt = prepared(sql);
    if (!stmt || !bindAll(stmt, args))
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        logFailure(m_db, "step", sql);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

ResultSet SqliteConnection::select(const QString& sql, const QVariantList& args, bool* ok)
{
    if (ok)
        *ok = false;
    sqlite3_stmt* stmt = prepared(sql);
    if (!stmt || !bindAll(stmt, args))
        return {};
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    QList<QVariantList> rows;
    rows.reserve(200);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList& values = rows.emplaceBack();
        values.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            QVariant& value = values.emplaceBack();
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: value = qint64(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: value = sqlite3_column_double(stmt, c); break;
            case SQLITE_TEXT:
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                          sqlite3_column_bytes(stmt, c));
                break;
            case SQLITE_BLOB:
                value =
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c));
                break;
            default: break;
            }
        }
    }
    if (rc != SQLITE_DONE)
        logFailure(m_db, "step", sql);
    sqlite3_reset(stmt);
    if (ok)
        *ok = rc == SQLITE_DONE;
    return ResultSet(names, rows);
}

QList<QVariantMap> SqliteConnection::query(const QString& sql, const QVariantList& args, bool* ok)
{
    return select(sql, args, ok).rows();
}

bool SqliteConnection::isReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

bool SqliteConnection::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

qint64 SqliteConnection::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

int SqliteConnection::lastErrorCode() const { return m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE; }

QString SqliteConnection::lastErrorMessage() const
{
    return QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "no open database");
}

bool SqliteConnection::quickCheck(QString* problem)
{
    bool ran = false;
    const QList<QVariantMap> rows = query(QStringLiteral("PRAGMA quick_check"), {}, &ran);
    if (!ran) {
        *problem = lastErrorMessage();
        return false;
    }
    QStringList found;
    for (const QVariantMap& row : rows)
        found << row.first().toString();
    if (found == QStringList{QStringLiteral("ok")})
        return true;
    *problem = found.join(QStringLiteral("; "));
    return false;
}
