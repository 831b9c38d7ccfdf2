/*
 * Answers two kinds of request without keeping anything between them. answer() unpacks a binary
 * envelope, reads the command and common header, has rights() or downloadAnswer() write the reply,
 * and packs it again. hashInfo() looks hashes up in the map given at construction and replies in
 * JSON. The binary fields have no names, only an order, so each read, even of an unused value, and
 * each write must keep its place.
 */
#include "DemoRights.h"

#include "account/UserRightHttpDao.h"
#include "cloud/CloudListSync.h"
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"
#include "foundation/RangeException.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Sent as the number of downloads for every accepted type but gold.
constexpr quint32 kUnlimited = 0xFFFFFFFF;
constexpr quint32 kGoldDownloads = 150;

bool diamond(qint32 type) { return type == 1 || type == 2; }
bool gold(qint32 type) { return type == 3 || type == 4; }

QString typeName(qint32 type)
{
    if (diamond(type))
        return QStringLiteral("钻石VIP");
    return gold(type) ? QStringLiteral("黄金VIP") : QStringLiteral("免费用户");
}

// The header every command starts with; the VIP type is the only field the answers depend on.
qint32 readVipType(CProtocolStream& in)
{
    in.ReadUChar();  // system type
    in.ReadUShort(); // application version
    in.ReadInt();    // user id
    in.ReadUShort(); // channel
    const qint32 vipType = in.ReadInt();
    in.ReadLongLong(); // VIP begin
    in.ReadLongLong(); // VIP expire
    in.ReadUChar();    // check-out
    in.ReadByteString();
    return vipType;
}

QByteArray rights(qint32 vipType)
{
    CProtocolStream out(QByteArray(), CodePage::kGb18030);
    // An unknown type gets this single byte, with none of the fields below.
    if (!diamond(vipType) && !gold(vipType) && vipType != 0) {
        out.WriteChar(UserRightHttpDao::kUnknownVipType);
        return out.GetData();
    }
    const quint32 downloads = gold(vipType) ? kGoldDownloads : kUnlimited;
    out.WriteChar(UserRightHttpDao::kAllowed);
    out.WriteUShort(diamond(vipType) ? 4 : 3); // listen quality
    out.WriteChar(diamond(vipType));
    out.WriteUShort(quint16(DemoRights::maxDownloadQuality(vipType)));
    out.WriteChar(diamond(vipType));
    out.WriteChar(0);              // ask before listening
    out.WriteChar(gold(vipType));  // ask before downloading
    out.WriteUInt(downloads);
    out.WriteUInt(downloads);
    out.WriteChar(1); // offline play
    out.WriteChar(1); // play and save
    out.WriteUInt(30);
    out.WriteByteEncodingString(typeName(vipType));
    return out.GetData();
}

QByteArray downloadAnswer(qint32 vipType, CProtocolStream& in)
{
    const quint16 count = in.ReadUShort();
    quint32 highest = 0;
    for (quint16 i = 0; i < count; ++i) {
        in.ReadByteString(); // file name
        in.ReadMem(16);      // hash
        in.ReadUShort();     // bit rate
        // The highest quality decides for the whole batch: one song above the limit refuses them
        // all.
        highest = std::max<quint32>(highest, in.ReadUShort());
        in.ReadByteString(); // extension
    }
    CProtocolStream out(QByteArray(), CodePage::kGb18030);
    // Capped before the subtraction, which is unsigned and would wrap: 3 songs leave 147, 200
    // leave 0. Each request counts from 150 again, and a refused one reports the same rest as an
    // allowed one.
    const quint32 rest = gold(vipType) ? kGoldDownloads - std::min<quint32>(count, kGoldDownloads) : kUnlimited;
    if (highest > DemoRights::maxDownloadQuality(vipType)) {
        out.WriteChar(UserRightHttpDao::kFailed);
        out.WriteUInt(rest);
        out.WriteByteEncodingString(QStringLiteral("您的帐号不能下载这个音质"));
    } else {
        out.WriteChar(UserRightHttpDao::kAllowed);
        out.WriteUInt(rest);
    }
    return out.GetData();
}

} // namespace

DemoRights::DemoRights(std::map<std::string, bool> knownHashes)
    : m_knownHashes(std::move(knownHashes))
{
}

quint32 DemoRights::maxDownloadQuality(qint32 vipType)
{
    if (diamond(vipType))
        return 4;
    if (gold(vipType))
        return 3;
    // With 0 for an unknown type, a download ask passes only when no song in it has a quality
    // above 0.
    return vipType == 0 ? 2 : 0;
}

QByteArray DemoRights::answer(const QByteArray& request) const
{
    CProtocolStream in(CloudListSync::CloudProtocolUnPack(request), CodePage::kGb18030);
    QByteArray reply;
    try {
        const quint16 command = in.ReadUShort();
        const qint32 vipType = readVipType(in);
        if (command == UserRightHttpDao::kRightsCommand)
            reply = rights(vipType);
        else if (command == UserRightHttpDao::kDownloadCommand)
            reply = downloadAnswer(vipType, in);
    } catch (const RangeException&) {
        reply.clear();
    }
    // An unknown command and a request that ran into a RangeException both arrive here with an
    // empty reply, so the client still gets an envelope, holding the one refusal byte.
    if (reply.isEmpty())
        reply = QByteArray(1, char(UserRightHttpDao::kRefused));
    return CloudListSync::CloudProtocolPack(reply);
}

QByteArray DemoRights::hashInfo(const QByteArray& request) const
{
    const QJsonDocument doc = QJsonDocument::fromJson(request);
    if (!doc.isObject())
        return {};
    QJsonArray known;
    for (const QJsonValue& entry : doc.object().value(QLatin1String("List")).toArray()) {
        const QString hash = entry.toObject().value(QLatin1String("Hash")).toString();
        // The map's keys are lower case, so the hash is lowered for the search whatever case the
        // client sent. An unknown hash is left out of the reply, which can therefore be shorter
        // than the request or an empty list.
        const auto found = m_knownHashes.find(hash.toLower().toStdString());
        if (found == m_knownHashes.end())
            continue;
        known.append(QJsonObject{{QStringLiteral("Hash"), hash.toUpper()},
                                 {QStringLiteral("Name"), entry.toObject().value(QLatin1String("Name"))},
                                 {QStringLiteral("Info"), found->second ? 1 : 0}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("List"), known}}).toJson(QJsonDocument::Compact);
}
