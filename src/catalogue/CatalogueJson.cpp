/*
 * Reads JSON members without ever failing on their type, and guards the size of a reply before it
 * is parsed. The overloads that take an object and a key look the member up and pass it to the
 * ones that take a value; a missing key gives an undefined value, which ends in the same fallback
 * as a wrong type.
 */
#include "catalogue/CatalogueJson.h"

#include "foundation/NSDataCdnProtocol.h"

#include <cmath>
#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

qint64 fromDouble(double d)
{
    if (std::isnan(d))
        return 0;
    // Converting a double outside the 64-bit range is undefined behaviour, so both ends are cut
    // off before the cast. The literal is 2 to the power 63, one more than kMax, hence ">=".
    if (d >= 9.2233720368547758e18)
        return kMax;
    if (d <= -9.2233720368547758e18)
        return kMin;
    return qint64(d);
}

qint64 leadingDigits(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    qint64 value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        const int digit = s[i].unicode() - u'0';
        // Tested before multiplying, so the product cannot overflow: at 922337203685477580 a
        // further 7 still fits and gives kMax, while an 8 saturates.
        if (value > (kMax - digit) / 10)
            return negative ? kMin : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

QByteArray CatalogueJson::unpacked(const QByteArray& body) { return NSDataCdnProtocol::gzipUnpack(body, kMaxReplyBytes); }

std::optional<QJsonObject> CatalogueJson::parseObject(const QByteArray& body)
{
    return JsonReply::readObject(body, JsonReply::kPage, "reply");
}

qint64 CatalogueJson::intValue(const QJsonValue& value)
{
    if (value.isDouble()) {
        // toInteger returns its argument for a number that is not a whole 64-bit value, so kMin
        // marks "not exact": 3.7 goes on to fromDouble and gives 3. A real kMin takes the same way
        // and comes out unchanged.
        const qint64 exact = value.toInteger(kMin);
        return exact != kMin ? exact : fromDouble(value.toDouble());
    }
    if (value.isString())
        return leadingDigits(value.toString());
    return 0;
}

qint64 CatalogueJson::intValue(const QJsonObject& object, const QString& key) { return intValue(object.value(key)); }

QString CatalogueJson::text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const qint64 exact = value.toInteger(kMin);
        return exact != kMin ? QString::number(exact) : QString::number(value.toDouble());
    }
    return QString();
}

QString CatalogueJson::text(const QJsonObject& object, const QString& key) { return text(object.value(key)); }

bool CatalogueJson::boolValue(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    // Through intValue a text counts too: "1" is true, "0" and "yes" are false.
    return v.isBool() ? v.toBool() : intValue(v) != 0;
}

QJsonArray CatalogueJson::array(const QJsonObject& object, const QString& key) { return object.value(key).toArray(); }

QJsonObject CatalogueJson::object(const QJsonObject& object, const QString& key)
{
    return object.value(key).toObject();
}

QString CatalogueJson::withImageSize(const QString& url, Qt::CaseSensitivity cs)
{
    QString result = url;
    return result.replace(QStringLiteral("{size}"), QStringLiteral("150"), cs);
}
