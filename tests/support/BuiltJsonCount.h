#pragma once

#include "foundation/JsonCount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// What the JSON reader built, counted over its tree as the walk counts the bytes: every element and
// member, and the UTF-16 units of every text and member name. For the tests and the fuzz target
// that hold the walk against the reader.
inline void tallyBuilt(const QJsonValue& value, JsonCount& count)
{
    if (value.isString()) {
        count.characters += value.toString().size();
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        count.values += array.size();
        for (const QJsonValue& element : array)
            tallyBuilt(element, count);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        count.values += object.size();
        for (auto it = object.begin(); it != object.end(); ++it) {
            count.characters += it.key().size();
            tallyBuilt(it.value(), count);
        }
    }
}

inline JsonCount builtCount(const QJsonDocument& read)
{
    JsonCount count;
    tallyBuilt(read.isArray() ? QJsonValue(read.array()) : QJsonValue(read.object()), count);
    return count;
}
