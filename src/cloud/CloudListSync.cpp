/*
 * Builds the read requests of the cloud-list protocol and turns their replies into records. The
 * request builders write a command head and their arguments into a stream and pass it through
 * CloudProtocolPack; the token methods go the other way, through openReply and
 * CloudProtocolUnPack, and then read the fields in wire order. A failure status yields a record
 * holding just that status, while a reply that ends early yields nullptr. No state is kept here,
 * but tokenCloudListInfos also rewrites the table of CollectListMgr.
 */
#include "cloud/CloudListSync.h"

#include "cloud/CloudLog.h"
#include "cloud/CloudRecordReader.h"
#include "cloud/CollectListMgr.h"
#include "foundation/CProtocolStream.h"
#include "foundation/Crc32Scramble.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "settings/CdnProtocol.h"
#include "settings/ServiceHost.h"

#include <QUrl>

#include <algorithm>

QString CloudListSync::cloudListURL()
{
    const auto config = CdnProtocol::cndprotocol();
    if (config->CDNConfigPath()) {
        const QString configured = config->getValueForKey(QStringLiteral("netfavorite"));
        // An empty configured value counts as none, so the built-in endpoint is used then too.
        if (!configured.isEmpty())
            return configured;
    }
    // The port is replaced by kDefaultPort, and path and query are cleared so that nothing of the
    // base address's own page is left in the endpoint.
    QUrl url(ServiceHost::baseUrl());
    url.setPort(kDefaultPort);
    url.setPath(QString());
    url.setQuery(QString());
    return url.toString();
}

QByteArray CloudListSync::CloudProtocolPack(const QByteArray& body)
{
    // Encode3 works in place and returns the CRC for the header, so it gets a copy and the
    // caller's body stays as it was.
    QByteArray scrambled = body;
    const qint32 crc = Encode3(scrambled.data(), qint32(scrambled.size()));
    CProtocolStream stream;
    stream.WriteChar(0x01);
    stream.WriteChar(0x00);
    stream.WriteUInt(quint32(body.size()));
    stream.WriteInt(crc);
    stream.WriteMem(scrambled);
    return stream.GetData();
}

QByteArray CloudListSync::CloudProtocolUnPack(const QByteArray& reply)
{
    // Without ten bytes there is no whole header to read. The empty body then makes the token
    // methods fail at the status field and return nullptr.
    if (reply.size() < kHeaderLength) {
        qCWarning(lcCloud) << "cloud reply shorter than its header:" << reply.size() << "bytes";
        return {};
    }
    CProtocolStream head(reply.left(kHeaderLength), 0);
    // The CRC follows the two leading bytes and the 4-byte length: 1 + 1 + 4 = 6.
    head.SetPos(6);
    const qint32 crc = head.ReadInt();
    QByteArray body = reply.mid(kHeaderLength);
    if (!Decode3(body.data(), qint32(body.size()), crc))
        qCWarning(lcCloud) << "cloud reply body does not match its CRC";
    return body;
}

std::optional<CProtocolStream> CloudListSync::openReply(const QByteArray& reply)
{
    // An empty reply is told apart from a short one: it stops here, so tokenCloudListInfos leaves
    // the manager's table alone.
    if (reply.isEmpty())
        return std::nullopt;
    return CProtocolStream(CloudProtocolUnPack(reply), 0);
}

QByteArray CloudListSync::cloudLMVersion(const QString& userID)
{
    CProtocolStream stream;
    CloudRecordReader::writeHead(stream, kVersionCommand, CloudRecordReader::userIDFromText(userID));
    // The channel flag goes through the same text-to-number conversion as the user ID, and only
    // its low 16 bits are sent.
    stream.WriteUShort(quint16(CloudRecordReader::userIDFromText(StatisticInfo::channelFlag())));
    stream.WriteChar(0);
    // The digest is sent as raw bytes: fromHex packs two hexadecimal digits into one byte, so 32
    // digits become 16 bytes.
    stream.WriteMem(QByteArray::fromHex(NSStringMD5::md5(StatisticInfo::udid()).toLatin1()));
    return CloudProtocolPack(stream.GetData());
}

QByteArray CloudListSync::cloudListInfos(const QString& userID, quint32 lmVersion, quint32 startNO)
{
    CProtocolStream stream;
    CloudRecordReader::writeHead(stream, kListInfosCommand, CloudRecordReader::userIDFromText(userID));
    stream.WriteUInt(lmVersion);
    stream.WriteUInt(startNO);
    return CloudProtocolPack(stream.GetData());
}

QByteArray CloudListSync::cloudListFileInfo(const QString& userID, quint32 listID, quint32 listFMVersion,
                                            quint32 startNO)
{
    CProtocolStream stream;
    CloudRecordReader::writeHead(stream, kFilesCommand, CloudRecordReader::userIDFromText(userID));
    stream.WriteUInt(listID);
    stream.WriteUInt(listFMVersion);
    stream.WriteUInt(startNO);
    return CloudProtocolPack(stream.GetData());
}

std::shared_ptr<CloudLMVersionInfo> CloudListSync::tokenLMVersionInfo(const QByteArray& reply)
{
    auto stream = openReply(reply);
    if (!stream)
        return nullptr;
    try {
        auto info = std::make_shared<CloudLMVersionInfo>();
        info->errorCode = stream->ReadUShort();
        // After a failure status no further field is read, so the rest of the record keeps its
        // defaults.
        if (info->errorCode != CloudRecordReader::kSuccess)
            return info;
        info->userID = stream->ReadInt();
        info->lmVersion = stream->ReadUInt32();
        const quint32 n = CloudRecordReader::readCount(*stream, CloudRecordReader::kMaxLists, "version entries");
        for (quint32 i = 0; i < n; ++i) {
            const quint32 first = stream->ReadUInt32();
            info->listInfos.append({first, stream->ReadUInt32()});
        }
        return info;
    } catch (const RangeException&) {
        qCWarning(lcCloud) << "cloud version reply ends early";
        return nullptr;
    }
}

std::shared_ptr<CloudListData> CloudListSync::tokenCloudListInfos(const QByteArray& reply)
{
    auto stream = openReply(reply);
    if (!stream)
        return nullptr;
    const auto manager = CollectListMgr::collectLisgMgr();
    // The table is emptied before the status is known, so a refused or truncated reply leaves it
    // empty rather than filled with older lists.
    manager->removeAllLists();
    try {
        auto data = std::make_shared<CloudListData>();
        data->errorCode = stream->ReadUShort();
        if (data->errorCode != CloudRecordReader::kSuccess)
            return data;
        data->userID = stream->ReadInt();
        data->lmVersion = stream->ReadUInt32();
        data->listCount = stream->ReadUInt32();
        data->startNO = stream->ReadUInt32();
        data->count = CloudRecordReader::readCount(*stream, CloudRecordReader::kMaxLists, "lists");
        // One reading serves two users: own is sorted for the caller, while all keeps the reply's
        // order for the manager.
        QList<CloudListInfo> own;
        QList<CloudListInfo> all;
        for (quint32 i = 0; i < data->count; ++i) {
            const CloudListInfo info = CloudRecordReader::readListInfo(*stream);
            (info.listID == 1 ? data->listInfos : own).append(info);
            all.append(info);
        }
        // Lists of equal weight keep the order of the reply. With ids 5 (weight 2), 1 and 7
        // (weight 1), the caller gets 1, 7, 5 and the manager gets 5, 1, 7.
        std::stable_sort(own.begin(), own.end(), [](const CloudListInfo& a, const CloudListInfo& b) {
            return a.listOrderWeight < b.listOrderWeight;
        });
        data->listInfos.append(own);
        // The table takes the lists only once the whole reply has been read.
        manager->replaceAll(all, data->userID, data->lmVersion);
        return data;
    } catch (const RangeException&) {
        qCWarning(lcCloud) << "cloud list-info reply ends early";
        return nullptr;
    }
}

std::shared_ptr<CloudOneListInfo> CloudListSync::tokenOneCloudListInfos(const QByteArray& reply)
{
    auto stream = openReply(reply);
    if (!stream)
        return nullptr;
    try {
        auto info = std::make_shared<CloudOneListInfo>();
        info->errorCode = stream->ReadUShort();
        if (info->errorCode != CloudRecordReader::kSuccess)
            return info;
        info->userID = stream->ReadInt();
        info->listID = stream->ReadUInt32();
        info->listFMVersion = stream->ReadUInt32();
        info->listFileCount = stream->ReadUInt32();
        info->startNO = stream->ReadUInt32();
        info->count = CloudRecordReader::readCount(*stream, CloudRecordReader::kMaxFiles, "files");
        for (quint32 i = 0; i < info->count; ++i)
            info->fileInfos.append(CloudRecordReader::readFile(*stream, true));
        // The sort is stable, so files of equal weight stay in the order in which the service sent
        // them.
        std::stable_sort(info->fileInfos.begin(), info->fileInfos.end(),
                         [](const CloudListFile& a, const CloudListFile& b) {
                             return a.fileOrderWeight < b.fileOrderWeight;
                         });
        return info;
    } catch (const RangeException&) {
        qCWarning(lcCloud) << "cloud files reply ends early";
        return nullptr;
    }
}
