/*
 * Reads a push message in two steps: dictionaryFromJson turns the JSON text into a variant map,
 * and fromDictionary picks the known fields out of it. Neither step reports an error; what is
 * missing or of the wrong kind leaves the field's default.
 */
#include "share/PushPayload.h"

#include "foundation/JsonReply.h"

#include <QJsonObject>

namespace {

// Text is trimmed and read as decimal: " 42 " gives 42, "4x" gives 0. A boolean or a map also
// gives 0, so 0 stands for absent as well.
qint64 integerOf(const QVariant& value)
{
    bool ok = false;
    qint64 n = 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        n = value.toString().trimmed().toLongLong(&ok);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        n = value.toLongLong(&ok);
        break;
    default:
        break;
    }
    return ok ? n : 0;
}

QString textOf(const QVariant& value) { return value.typeId() == QMetaType::QString ? value.toString() : QString(); }

} // namespace

PushPayload PushPayload::fromDictionary(const QVariantMap& payload)
{
    PushPayload p;
    p.alert = textOf(payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")));
    const QVariant custom = payload.value(QStringLiteral("mubix"));
    // Without a "mubix" map the alert is still kept, but type stays 0 and url empty, so neither
    // opensPage nor opensSongList holds.
    if (custom.typeId() != QMetaType::QVariantMap)
        return p;
    const QVariantMap m = custom.toMap();
    p.hasCustomPart = true;
    p.type = int(integerOf(m.value(QStringLiteral("type"))));
    p.listId = integerOf(m.value(QStringLiteral("id")));
    p.title = textOf(m.value(QStringLiteral("title")));
    p.url = textOf(m.value(QStringLiteral("url")));
    return p;
}

QVariantMap PushPayload::dictionaryFromJson(const QByteArray& json)
{
    return JsonReply::readObject(json, JsonReply::kSmall, "push message").value_or(QJsonObject()).toVariantMap();
}

QString PushPayload::listTitle() const
{
    return title.isEmpty() ? QString::fromUtf8(kDefaultListTitle) : title;
}
