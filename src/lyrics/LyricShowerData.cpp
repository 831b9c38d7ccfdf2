/*
 * Turns an offset record into a variant map and back; a missing key reads as an empty name or 0.
 */
#include "lyrics/LyricShowerData.h"

QVariantMap LyricShowerData::toMap() const
{
    return {{QStringLiteral("lyricFileName"), lyricFileName}, {QStringLiteral("adjustTimeLen"), adjustTimeLen}};
}

LyricShowerData LyricShowerData::fromMap(const QVariantMap& map)
{
    return {map.value(QStringLiteral("lyricFileName")).toString(), map.value(QStringLiteral("adjustTimeLen")).toDouble()};
}
