/*
 * Escapes the two free texts when they are set and later gathers the fields into a map.
 */
#include "statistic/DownLoadMusicRecord.h"

#include "foundation/Str.h"

// Null stays null, so properties() can leave the key out; fn() returns the escaped text, not the
// one passed in.
void DownLoadMusicRecord::setFn(const QString& fileName)
{
    m_fn = fileName.isNull() ? QString() : Str::stringToUnicode(fileName, false);
}

void DownLoadMusicRecord::setSource(const QString& source)
{
    m_source = source.isNull() ? QString() : Str::stringToUnicode(source, false);
}

QVariantMap DownLoadMusicRecord::properties() const
{
    QVariantMap map;
    // Tests for null, not for emptiness: an empty text still gets its key.
    const auto putText = [&map](const char* key, const QString& value) {
        if (!value.isNull())
            map.insert(QLatin1String(key), value);
    };
    putText("hash", hash);
    putText("fn", m_fn);
    map.insert(QStringLiteral("bitrate"), bitrate);
    map.insert(QStringLiteral("fb"), fb);
    putText("ext", ext);
    map.insert(QStringLiteral("size"), size);
    map.insert(QStringLiteral("flag"), flag);
    putText("source", m_source);
    return map;
}
