/*
 * Builds the addresses for a lyric search and a lyric download, and reads the search reply into a
 * list of candidates. Both addresses start from the same service base and command and differ in
 * their parameters. A reply is taken only if it is a non-empty JSON object whose status is 1.
 */
#include "lyrics/LyricProtocol.h"

#include "foundation/JsonReply.h"
#include "foundation/NSObjectStringTool.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "lyrics/LyricServiceAddress.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString manualBase() { return LyricServiceAddress::baseUrl(QStringLiteral("manual")); }

} // namespace

QString LyricProtocol::requestSearchURL(const QString& keyword, const QString& songHash, int songTimeLen)
{
    // One arg() call fills all markers in a single pass. Chained calls could take the "%20" of an
    // encoded keyword for a marker. A null hash still sends the parameter, with an empty value.
    return QStringLiteral("%1?%2&keyword=%3&timelength=%4&hash=%5")
        .arg(manualBase(), QStringLiteral("cmd=201"), OAURLEncodingAdditions::utf8Encoding(keyword),
             QString::number(songTimeLen), songHash.isNull() ? QString() : songHash);
}

QString LyricProtocol::requestLyricURL(unsigned long lyricId)
{
    return QStringLiteral("%1?%2&kid=%3").arg(manualBase(), QStringLiteral("cmd=201"), QString::number(lyricId));
}

std::optional<LyricSearchResponse> LyricProtocol::tokenLyricSearchContent(const QByteArray& reply)
{
    const std::optional<QJsonObject> read = JsonReply::readObject(reply, kReplyBounds, "lyric search reply");
    if (!read || read->isEmpty())
        return std::nullopt;
    const QJsonObject& object = *read;
    // A refused reply gives no response at all, while an accepted one without candidates gives a
    // response with an empty list.
    if (NSObjectStringTool::mxIntValue(object.value(QStringLiteral("status")).toVariant()) != 1)
        return std::nullopt;
    LyricSearchResponse response;
    // This is the service's own figure; it can differ from the size of the list built below.
    response.itemCount = object.value(QStringLiteral("recordcount")).toInt();
    response.defaultLyricID = (unsigned long)(object.value(QStringLiteral("default")).toInt());
    for (const QJsonValue& value : object.value(QStringLiteral("data")).toArray()) {
        if (!value.isObject())
            continue;
        // Entries that are not objects are skipped before this test, so they do not use up the
        // limit.
        if (response.lyricSearchContent.size() >= kMaxCandidates)
            break;
        const QJsonObject item = value.toObject();
        LyricSearchContent content;
        // toInt() gives 0 for a missing or non-numeric value, so an entry without an id is still
        // added, with id 0.
        content.lyricID = (unsigned long)(item.value(QStringLiteral("kid")).toInt());
        content.singerName = item.value(QStringLiteral("singer")).toString();
        content.songName = item.value(QStringLiteral("song")).toString();
        content.duration = item.value(QStringLiteral("timelength")).toInt();
        content.score = NSObjectStringTool::mxIntValue(item.value(QStringLiteral("grade")).toVariant());
        response.lyricSearchContent.append(content);
    }
    return response;
}
