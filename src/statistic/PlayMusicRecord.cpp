/*
 * Converts play entries between the engine's map and the record: fromPlayLog() fills a record from
 * a map, and properties() gives the download entry's map with the two play fields added.
 */
#include "statistic/PlayMusicRecord.h"

QVariantMap PlayMusicRecord::properties() const
{
    QVariantMap map = DownLoadMusicRecord::properties();
    map.insert(QStringLiteral("pt"), pt);
    map.insert(QStringLiteral("stream"), stream);
    return map;
}

// A key that is missing from the map reads as 0 or an empty string, so a partial log still gives a
// record.
PlayMusicRecord PlayMusicRecord::fromPlayLog(const QVariantMap& object)
{
    PlayMusicRecord record;
    record.hash = object.value(QStringLiteral("hash")).toString();
    record.setFn(object.value(QStringLiteral("fn")).toString());
    record.bitrate = object.value(QStringLiteral("bitrate")).toUInt();
    record.fb = object.value(QStringLiteral("fb")).toUInt();
    record.ext = object.value(QStringLiteral("ext")).toString();
    record.size = object.value(QStringLiteral("size")).toInt();
    record.flag = object.value(QStringLiteral("flag")).toUInt();
    record.setSource(object.value(QStringLiteral("source")).toString());
    record.pt = object.value(QStringLiteral("pt")).toUInt();
    record.stream = object.value(QStringLiteral("stream")).toUInt();
    return record;
}
