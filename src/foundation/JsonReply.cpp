/*
 * Tests a body in order of rising cost, its length, then a counting walk, then Qt's parse, and
 * stops at the first failure.
 */
#include "foundation/JsonReply.h"

#include "foundation/FoundationLog.h"
#include "foundation/JsonCount.h"

#include <QJsonDocument>

std::optional<QJsonObject> JsonReply::readObject(const QByteArray& body, const Bounds& bounds, const char* what)
{
    if (body.isEmpty())
        return std::nullopt;
    if (body.size() > bounds.bytes) {
        qCWarning(lcFoundation, "%s of %lld bytes not read: more than %lld bytes", what, qlonglong(body.size()),
                  qlonglong(bounds.bytes));
        return std::nullopt;
    }
    const JsonCount count = JsonCount::of(body, bounds.values, bounds.characters);
    // A count equal to its bound passes: under kSmall 1024 values are read, while the walk stops
    // at 1025, so the log can name the bound but not the total.
    if (count.values > bounds.values || count.characters > bounds.characters) {
        qCWarning(lcFoundation, "%s of %lld bytes not read: more than %lld values or %lld characters", what,
                  qlonglong(body.size()), qlonglong(bounds.values), qlonglong(bounds.characters));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An array such as [1] parses without error, and object() would then give an empty object that
    // looks like a real reply.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcFoundation, "%s of %lld bytes is no JSON object: %s", what, qlonglong(body.size()),
                  error.error != QJsonParseError::NoError ? qPrintable(error.errorString()) : "other document");
        return std::nullopt;
    }
    return document.object();
}
