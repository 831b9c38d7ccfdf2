#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Lenient reading of the service's JSON replies. A member of an unexpected type never fails a
// parse: it reads as 0, the empty text or an empty array/object.
class CatalogueJson {
public:
    CatalogueJson() = delete;

    // Replies larger than this are refused before they are parsed.
    static constexpr qsizetype kMaxReplyBytes = qsizetype(8) << 20;

    // The reply as one JSON object; nullopt for an absent, empty, oversized or unreadable body,
    // or one that is not an object.
    static std::optional<QJsonObject> parseObject(const QByteArray& body);

    // A number gives its integer value (truncated, saturated to 64 bits); a text the value of
    // its leading decimal digits after optional white space and sign; anything else 0.
    static qint64 intValue(const QJsonValue& value);
    static qint64 intValue(const QJsonObject& object, const QString& key);
    // A text as sent; a number in decimal; anything else the empty text.
    static QString text(const QJsonValue& value);
    static QString text(const QJsonObject& object, const QString& key);
    // true/false, or a number that is not 0.
    static bool boolValue(const QJsonObject& object, const QString& key);
    static QJsonArray array(const QJsonObject& object, const QString& key);
    static QJsonObject object(const QJsonObject& object, const QString& key);

    // Every "{size}" replaced by "150", the placeholder matched with or without regard to case.
    static QString withImageSize(const QString& url, Qt::CaseSensitivity cs);
};
