#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

class SqliteConnection;
struct sqlite3;
struct sqlite3_stmt;

// One of the connection's cached statements run many times in a row, as a batch of inserts
// does: values are bound by their own type (no QVariant list per run), texts are turned into
// UTF-8 in buffers kept from one run to the next, and a value bound once stays bound for every
// later run until it is bound again. Used on the connection's thread only, while the
// connection stays open; the connection keeps the statement prepared while this object lives.
class SqliteStatement {
public:
    // Invalid (and logged) when the text cannot be prepared.
    SqliteStatement(SqliteConnection& connection, const QString& sql);
    // Lets go of the bindings, which point into this object's buffers.
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Parameters count from 1. A null text goes in as the empty text, as with
    // SqliteConnection::exec.
    bool bindText(int index, QStringView text);
    bool bindDouble(int index, double value);
    bool bindInt(int index, qint64 value);
    // One run: binds what bindValues binds (a callable taking this statement and returning
    // whether every value was bound), steps the statement to its end and makes it ready for the
    // next run; true when it ran. The connection's own recursive mutex is held from the first
    // bind to the end of the step, so each call into SQLite re-enters it instead of taking it
    // afresh.
    template <class BindValues> bool run(BindValues&& bindValues)
    {
        if (!m_stmt)
            return false;
        lockConnection();
        const bool ran = bindValues(*this) && step();
        unlockConnection();
        return ran;
    }

private:
    bool bound(int rc);
    bool step();
    void lockConnection();
    void unlockConnection();

    SqliteConnection& m_connection;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_texts; // by parameter index - 1
};
