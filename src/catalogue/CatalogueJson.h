#pragma once

#include "foundation/JsonReply.h"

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

    // Replies larger than this are refused before they are parsed; the jobs that fetch them stop
    // receiving there (httpthread::setMaxResponseBytes, HttpRequest::setMaxResponseBytes).
    static constexpr qsizetype kMaxReplyBytes = JsonReply::kPage.bytes;
    // Replies that would make the JSON reader build more values (songs, their members, any other
    // element or member) or more characters of text than these are refused before they are
    // parsed as well: a reply within the byte bound could otherwise hold a million songs, or a
    // few songs whose names run to millions of characters, each of them kept with the queue.
    static constexpr qint64 kMaxReplyValues = JsonReply::kPage.values;
    static constexpr qint64 kMaxReplyCharacters = JsonReply::kPage.characters;

    // A reply that is itself a zlib or gzip stream, inflated, or the reply as it came. The
    // inflating stops at kMaxReplyBytes: a stream that makes more comes back as it came, which
    // parseObject refuses.
    static QByteArray unpacked(const QByteArray& body);

    // The reply as one JSON object; nullopt for an absent, empty, oversized or unreadable body,
    // one past the value or character bound, or one that is not an object.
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
