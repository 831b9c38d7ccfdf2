#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// A finished query result: every row was copied out of SQLite before the statement ended. A
// column is named exactly as SQLite reports it (case kept); a value is a QString, qint64, double,
// QByteArray, or an invalid QVariant for NULL. A NULL value or a column that the result does not
// hold reads as 0, false or a null QString; of two columns of one name, the later one is read.
//
// The names are kept once and each row holds its values in column order: a map of names for
// each row cost more to build, read and free than the query itself over thousands of rows.
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(QStringList columns, QList<QVariantList> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    {
    }

    // Makes the next row current; false once every row was visited.
    bool next();
    // Ends the result; kept for the shape of callers, the rows are simply dropped.
    void close();

    int rowCount() const { return int(m_rows.size()); }
    // Every row as a map from column name to value, made anew on each call.
    QList<QVariantMap> rows() const;

    QVariant queryValue(const QString& column) const;
    qint32 queryIntValue(const QString& column) const;
    quint32 queryUnsignedIntValue(const QString& column) const;
    quint32 queryNSUIntegerValue(const QString& column) const;
    quint32 queryUnsignedLongValue(const QString& column) const;
    qint64 queryLongLongValue(const QString& column) const;
    bool queryBOOLValue(const QString& column) const;
    double queryDoubleValue(const QString& column) const;
    // Text of the stored value; a number reads as its decimal text, NULL as a null QString.
    QString queryStringValue(const QString& column) const;

private:
    // The column's place in a row, -1 when the result has no such column.
    qsizetype columnOf(const QString& column) const;

    QStringList m_columns;
    QList<QVariantList> m_rows;
    int m_cursor = 0;
    int m_current = -1;
};
