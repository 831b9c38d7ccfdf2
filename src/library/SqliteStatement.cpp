/*
 * Runs one prepared statement again and again: the constructor takes it from the connection and
 * pins it, run() takes the lock, has the caller bind values and then steps, and the destructor
 * unbinds and unpins. Bound texts live in m_texts, which SQLite reads without copying.
 */
#include "library/SqliteStatement.h"

#include "library/LibraryLog.h"
#include "library/SqliteConnection.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(SqliteConnection& connection, const QString& sql)
    : m_connection(connection)
    , m_db(connection.m_db)
    , m_stmt(connection.prepared(sql))
{
    if (!m_stmt)
        return;
    // One buffer per parameter, so this size is also the upper limit that bindText checks an index
    // against.
    m_texts.resize(size_t(sqlite3_bind_parameter_count(m_stmt)));
    connection.m_pinned.append(m_stmt);
}

SqliteStatement::~SqliteStatement()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_connection.m_pinned.removeOne(m_stmt);
}

bool SqliteStatement::bindText(int index, QStringView text)
{
    if (index < 1 || size_t(index) > m_texts.size())
        return bound(SQLITE_RANGE);
    // The buffer keeps its room from the last run, so a text no longer than before costs no
    // allocation; SQLite reads it in place at the step. Any other text takes the conversion of
    // SqliteConnection::exec, so both store the same bytes.
    QByteArray& utf8 = m_texts[size_t(index - 1)];
    // One byte per character is enough while all are ASCII: "abc" fills 3. At the "ñ" of "añ" the
    // partial copy is dropped and the whole text converted, giving 3 bytes.
    utf8.resize(text.size());
    char* out = utf8.data();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            utf8 = text.toUtf8();
            break;
        }
        *out++ = char(c.unicode());
    }
    // SQLITE_STATIC means no copy, so the buffer must stay unchanged until this index is bound
    // again or cleared.
    return bound(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
}

bool SqliteStatement::bindDouble(int index, double value) { return bound(sqlite3_bind_double(m_stmt, index, value)); }

bool SqliteStatement::bindInt(int index, qint64 value) { return bound(sqlite3_bind_int64(m_stmt, index, value)); }

bool SqliteStatement::bound(int rc)
{
    if (rc == SQLITE_OK)
        return true;
    qCWarning(lcLibrary, "SQL bind failed: %s (%d) in: %s", sqlite3_errstr(rc), rc,
              m_stmt ? sqlite3_sql(m_stmt) : "no statement");
    return false;
}

bool SqliteStatement::step()
{
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        qCWarning(lcLibrary, "SQL step failed: %s (%d) in: %s", sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db),
                  sqlite3_sql(m_stmt));
    // Without the reset the next bind would be refused; it leaves the bindings in place.
    sqlite3_reset(m_stmt);
    return rc == SQLITE_DONE;
}

void SqliteStatement::lockConnection()
{
    if (m_db)
        sqlite3_mutex_enter(sqlite3_db_mutex(m_db));
}

void SqliteStatement::unlockConnection()
{
    if (m_db)
        sqlite3_mutex_leave(sqlite3_db_mutex(m_db));
}
