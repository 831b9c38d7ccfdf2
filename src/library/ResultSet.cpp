/*
 * Steps through rows held in memory and converts their values on demand. next() selects the row
 * that the query methods read, so it has to succeed once before the first read; without a current
 * row they give 0, false or a null text. The typed readers fetch the raw value through queryValue
 * and then convert it by its stored type.
 */
#include "library/ResultSet.h"

namespace {

// A text read as a number converts by its leading number, 0 when it has none (as SQLite and
// the C library do).
double leadingNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    int end = 0;
    const int n = int(bytes.size());
    if (end < n && (bytes[end] == '+' || bytes[end] == '-'))
        ++end;
    bool digits = false;
    // Several points may pass this scan, but strtod stops at the second one: "1.2.3" gives 1.2. A
    // sign or point without a digit gives 0.
    while (end < n && (std::isdigit(uchar(bytes[end])) || bytes[end] == '.')) {
        digits = digits || bytes[end] != '.';
        ++end;
    }
    if (!digits)
        return 0;
    // An exponent counts only when a digit follows it: "2e3" is 2000, while "2em" and "2e+" are 2.
    if (end < n && (bytes[end] == 'e' || bytes[end] == 'E')) {
        int exp = end + 1;
        if (exp < n && (bytes[exp] == '+' || bytes[exp] == '-'))
            ++exp;
        if (exp < n && std::isdigit(uchar(bytes[exp]))) {
            end = exp;
            while (end < n && std::isdigit(uchar(bytes[end])))
                ++end;
        }
    }
    // Cutting the text at the scanned end keeps strtod from reading more than decimals: "0x10"
    // gives 0 here, not 16.
    return std::strtod(bytes.left(end).constData(), nullptr);
}

qint64 asInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return v.toLongLong();
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    case QMetaType::Double: return qint64(v.toDouble());
    // Goes through a double, so whole numbers beyond 2^53 stored as text can lose their last
    // digits.
    case QMetaType::QString: return qint64(leadingNumber(v.toString()));
    case QMetaType::QByteArray: return qint64(leadingNumber(QString::fromUtf8(v.toByteArray())));
    default: return 0;
    }
}

double asDouble(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return double(v.toLongLong());
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QString: return leadingNumber(v.toString());
    case QMetaType::QByteArray: return leadingNumber(QString::fromUtf8(v.toByteArray()));
    default: return 0;
    }
}

} // namespace

bool ResultSet::next()
{
    // At the end m_current stays where it is, so the last row can still be read after next() has
    // returned false.
    if (m_cursor >= rowCount())
        return false;
    m_current = m_cursor++;
    return true;
}

void ResultSet::close()
{
    m_columns.clear();
    m_rows.clear();
    m_cursor = 0;
    m_current = -1;
}

QList<QVariantMap> ResultSet::rows() const
{
    QList<QVariantMap> maps;
    maps.reserve(m_rows.size());
    for (const QVariantList& values : m_rows) {
        QVariantMap row;
        // Each row must hold at least as many values as there are columns, since at() requires a
        // valid index.
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            row.insert(m_columns.at(c), values.at(c));
        maps.append(row);
    }
    return maps;
}

qsizetype ResultSet::columnOf(const QString& column) const
{
    // A handful of columns: a look along the names beats any index. From the end, as a map of
    // the row would keep the later of two equal names.
    for (qsizetype c = m_columns.size() - 1; c >= 0; --c) {
        if (m_columns.at(c) == column)
            return c;
    }
    return -1;
}

QVariant ResultSet::queryValue(const QString& column) const
{
    // m_current is -1 before the first next() and after close().
    if (m_current < 0 || m_current >= rowCount())
        return QVariant();
    const qsizetype c = columnOf(column);
    return c < 0 ? QVariant() : m_rows.at(m_current).at(c);
}

// The 32-bit readers keep the low 32 bits: 4294967297 reads as 1, and a stored -1 reads as
// 4294967295 through the unsigned ones.
qint32 ResultSet::queryIntValue(const QString& c) const { return qint32(asInteger(queryValue(c))); }
quint32 ResultSet::queryUnsignedIntValue(const QString& c) const { return quint32(asInteger(queryValue(c))); }
quint32 ResultSet::queryNSUIntegerValue(const QString& c) const { return quint32(asInteger(queryValue(c))); }
quint32 ResultSet::queryUnsignedLongValue(const QString& c) const { return quint32(asInteger(queryValue(c))); }
qint64 ResultSet::queryLongLongValue(const QString& c) const { return asInteger(queryValue(c)); }
// Tested after the cut to a whole number, so 0.5 reads as false.
bool ResultSet::queryBOOLValue(const QString& c) const { return asInteger(queryValue(c)) != 0; }
double ResultSet::queryDoubleValue(const QString& c) const { return asDouble(queryValue(c)); }

QString ResultSet::queryStringValue(const QString& column) const
{
    const QVariant v = queryValue(column);
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    // 17 significant digits are enough to get the same double back, at the price of texts such as
    // "0.10000000000000001" for 0.1.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return QString();
    }
}
