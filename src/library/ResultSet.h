#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A finished query result: every row was copied out of SQLite before the statement ended. Each
// row maps the column name exactly as SQLite reports it (case kept) to its value: QString,
// qint64, double, QByteArray, or an invalid QVariant for NULL. A NULL value or a column that the
// row does not hold reads as 0, false or a null QString.
class ResultSet {
public:
    ResultSet() = default;
    explicit ResultSet(QList<QVariantMap> rows)
        : m_rows(std::move(rows))
    {
    }

    // Makes the next row current; false once every row was visited.
    bool next();
    // Ends the result; kept for the shape of callers, the rows are simply dropped.
    void close();

    int rowCount() const { return int(m_rows.size()); }
    const QList<QVariantMap>& rows() const { return m_rows; }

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
    QList<QVariantMap> m_rows;
    int m_cursor = 0;
    int m_current = -1;
};
