/*
 * Carries out the cloud list operations against the service, each as a blocking exchange. A method
 * writes a head and then its fields, exchange() packs, posts, unpacks and checks the status, and a
 * reader takes over right behind that status. Reading and writing go by position, so a field added
 * or moved shifts those after it. Refusals, transport failures, short replies and missing records
 * surface as HttpException. The edit methods also copy the service's answer into the caller's
 * entity.
 */
#include "cloud/CloudFavoriteHttpDao.h"

#include "cloud/CloudListSync.h"
#include "cloud/CloudLog.h"
#include "cloud/CloudRecordReader.h"
#include "cloud/CollectListMgr.h"
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"

namespace {

// An exception code for an edit whose reply holds no record. It has nothing to do with HTTP status
// 200, which the base class takes as success.
constexpr quint32 kRecordMissing = 200;

QString decimal(qint32 userID) { return QString::number(userID); }

// Entities keep the user ID as text, while the head carries it as a number; decimal() turns it
// back on reading.
void head(CProtocolStream& body, quint16 command, const QString& userID)
{
    CloudRecordReader::writeHead(body, command, CloudRecordReader::userIDFromText(userID));
}

// The second client's play-length rule on reading: above 10000 it is milliseconds.
quint32 readLength(quint32 value) { return value > 10000 ? value / 1000 : value; }

} // namespace

QString CloudFavoriteHttpDao::hostUrl() const { return CollectListMgr::collectLisgMgr()->cloudListURL(); }

// A status without a text of its own keeps its number under the general message, so callers can
// still tell such refusals apart.
HttpException CloudFavoriteHttpDao::createException(quint8 status)
{
    switch (status) {
    case 145: return {145, QStringLiteral("未知错误")};
    case 146: return {146, QStringLiteral("服务端返回数据超过 MTU")};
    case 147: return {147, QStringLiteral("版本不一致")};
    case 148: return {148, QStringLiteral("网络异常")};
    case 149: return {149, QStringLiteral("服务端数据库写入失败")};
    default: return {status, QStringLiteral("未知异常")};
    }
}

// A read past the end of the reply becomes exception 145. Only RangeException is caught, so an
// HttpException raised inside a reader, such as kRecordMissing, passes through unchanged.
template <typename T> T CloudFavoriteHttpDao::reading(const std::function<T()>& read)
{
    try {
        return read();
    } catch (const RangeException&) {
        qCWarning(lcCloud) << "cloud reply ends before its fields";
        throw createException(145);
    }
}

// Consumes the two status bytes, so it must run exactly once and before a reader. lowByteOnly
// ignores the upper byte when testing for success. A refusal reports the low byte: status 401 is
// 0x0191, which gives 0x91, code 145.
void CloudFavoriteHttpDao::requireSuccess(CProtocolStream& reply, bool lowByteOnly)
{
    const quint16 status = reading<quint16>([&] { return reply.ReadUShort(); });
    const bool good = lowByteOnly ? quint8(status) == CloudRecordReader::kSuccess : status == CloudRecordReader::kSuccess;
    if (!good) {
        qCWarning(lcCloud) << "cloud service refused with status" << status;
        throw createException(quint8(status));
    }
}

// The packing wraps the whole body, so the streams on both sides hold plain fields only. The reply
// stream is set to GB18030.
CProtocolStream CloudFavoriteHttpDao::doPostDataThrowHttpException(const CProtocolStream& body,
                                                                   const QVariantMap& header) const
{
    const QByteArray reply =
        doPostThrowHttpExceptionWithUrl(hostUrl(), CloudListSync::CloudProtocolPack(body.GetData()), header);
    return CProtocolStream(CloudListSync::CloudProtocolUnPack(reply), CodePage::kGb18030);
}

CProtocolStream CloudFavoriteHttpDao::exchange(const CProtocolStream& body, const QVariantMap& header,
                                               bool lowByteOnly) const
{
    CProtocolStream reply = doPostDataThrowHttpException(body, header);
    requireSuccess(reply, lowByteOnly);
    return reply;
}

// The only request here that accepts a status by its low byte alone.
CloudVersionRep CloudFavoriteHttpDao::getVersionThrowHttpExceptionWithUserID(const QString& userID,
                                                                             const QVariantMap& header) const
{
    CProtocolStream body;
    head(body, CloudListSync::kVersionCommand, userID);
    // The channel flag is text too, so it goes through the same number conversion, and its low 16
    // bits are sent.
    body.WriteUShort(quint16(CloudRecordReader::userIDFromText(StatisticInfo::channelFlag())));
    body.WriteMem(StatisticInfo::udid().toUtf8());
    // fromHex turns the hexadecimal digest into its raw form, 16 bytes instead of 32 characters.
    body.WriteMem(QByteArray::fromHex(NSStringMD5::md5(StatisticInfo::udid()).toLatin1()));
    CProtocolStream reply = exchange(body, header, true);
    return readVersion(reply);
}

CloudListRep CloudFavoriteHttpDao::getLMThrowHttpExceptionWithUserID(const QString& userID, quint32 lmVersion,
                                                                     quint32 startNO, const QVariantMap& header) const
{
    CProtocolStream body;
    head(body, CloudListSync::kListInfosCommand, userID);
    body.WriteUInt(lmVersion);
    body.WriteUInt(startNO);
    CProtocolStream reply = exchange(body, header);
    return readLists(reply);
}

// Uses only the list's userID and listID. The songs come back without listRowId, which has to be
// filled in before they are stored under a local list.
CloudFilesRep CloudFavoriteHttpDao::getFileThrowHttpExceptionWithList(const CloudListEntity& list, quint32 startNO,
                                                                      const QVariantMap& header) const
{
    CProtocolStream body;
    head(body, CloudListSync::kFilesCommand, list.userID);
    body.WriteUInt(list.listID);
    body.WriteUInt(0);
    body.WriteUInt(startNO);
    CProtocolStream reply = exchange(body, header);
    return readFiles(reply);
}

// Sends opType as the operation and lmVersion as the version the change is based on. When a record
// comes back, the list is overwritten with the service's values; if an exception is thrown, it
// keeps its own.
CloudListRep CloudFavoriteHttpDao::listOpThrowHttpException(CloudListEntity& list, const QVariantMap& header) const
{
    CProtocolStream body;
    head(body, CollectListMgr::kListCommand, list.userID);
    body.WriteUInt(list.lmVersion);
    body.WriteUInt(1);
    body.WriteChar(quint8(list.opType));
    body.WriteUInt(list.listID);
    body.WriteUInt(list.listOrderWeight);
    body.WriteWordUnicodeString(list.listName);
    CProtocolStream reply = exchange(body, header);
    return readListEdit(reply, list);
}

CloudFileEntity& CloudFavoriteHttpDao::addAndUpdateFileThrowHttpException(CloudFileEntity& file,
                                                                          const QVariantMap& header) const
{
    // A length below 10000 is taken as seconds and sent as milliseconds: 240 becomes 240000, while
    // 240000 stays as it is. The caller's object is changed as well.
    if (file.fileTimeLen < 10000)
        file.fileTimeLen *= 1000;
    CProtocolStream body;
    head(body, CollectListMgr::kAddFilesCommand, file.userID);
    body.WriteUInt(file.listID);
    body.WriteUInt(file.listFMVersion);
    body.WriteUInt(1);
    body.WriteChar(quint8(file.opType));
    body.WriteUInt(file.fileID);
    // Brings the hash to its fixed width, filling a short or null one with zero bytes and cutting
    // a longer one, so the fields behind it keep their places.
    body.WriteMem(file.fileHash.leftJustified(CloudRecordReader::kHashLength, '\0', true));
    body.WriteUInt(file.fileTimeLen);
    body.WriteUInt(file.fileSize);
    body.WriteUInt(file.fileOrderWeight);
    body.WriteUShort(quint16(file.fileBitRate));
    // The suffix goes into the request only and is not added to file.fileName.
    body.WriteWordUnicodeString(file.fileName + QStringLiteral(".mp3"));
    body.WriteUShort(0);
    CProtocolStream reply = exchange(body, header);
    // readFileEdit returns a finished copy, so if it throws, file still holds what was sent.
    file = readFileEdit(reply, file);
    return file;
}

// Tells the service only; removing or marking the local row is a separate step in the store.
CloudFileEntity& CloudFavoriteHttpDao::deleteFileThrowHttpException(CloudFileEntity& file,
                                                                   const QVariantMap& header) const
{
    CProtocolStream body;
    head(body, CollectListMgr::kDeleteFilesCommand, file.userID);
    body.WriteUInt(file.listID);
    body.WriteUInt(file.listFMVersion);
    body.WriteUInt(1);
    body.WriteUInt(file.fileID);
    CProtocolStream reply = exchange(body, header);
    readFileDeletion(reply, file);
    return file;
}

// --- Replies, read after their status ---

CloudVersionRep CloudFavoriteHttpDao::readVersion(CProtocolStream& reply)
{
    return reading<CloudVersionRep>([&] {
        CloudVersionRep rep;
        rep.useId = quint32(reply.ReadInt());
        rep.lmVersion = reply.ReadUInt32();
        return rep;
    });
}

CloudListRep CloudFavoriteHttpDao::readLists(CProtocolStream& reply)
{
    // The user and the version stand once at the start of the reply and are copied into each list.
    // The local id stays unset, since only the store can assign it.
    return reading<CloudListRep>([&] {
        CloudListRep rep;
        const qint32 user = reply.ReadInt();
        const quint32 version = reply.ReadUInt32();
        rep.lmCount = reply.ReadUInt32();
        rep.startNO = reply.ReadUInt32();
        // The number comes from the reply, so it is read against an upper limit before it drives
        // the loop.
        const quint32 count = CloudRecordReader::readCount(reply, CloudRecordReader::kMaxLists, "lists");
        for (quint32 i = 0; i < count; ++i) {
            const CloudListInfo info = CloudRecordReader::readListInfo(reply);
            CloudListEntity list;
            list.listID = info.listID;
            list.listFMVersion = info.listFMVersion;
            list.listOrderWeight = info.listOrderWeight;
            list.listFileCount = info.listFileCount;
            list.listName = info.listName;
            list.userID = decimal(user);
            list.lmVersion = version;
            rep.listArray.append(list);
        }
        return rep;
    });
}

CloudFilesRep CloudFavoriteHttpDao::readFiles(CProtocolStream& reply)
{
    return reading<CloudFilesRep>([&] {
        CloudFilesRep rep;
        const qint32 user = reply.ReadInt();
        const quint32 listID = reply.ReadUInt32();
        const quint32 fmVersion = reply.ReadUInt32();
        rep.lmCount = reply.ReadUInt32();
        rep.startNO = reply.ReadUInt32();
        const quint32 count = CloudRecordReader::readCount(reply, CloudRecordReader::kMaxFiles, "files");
        for (quint32 i = 0; i < count; ++i) {
            // These three fields fill 24 bytes: 4 for the ID, 16 for the hash and 4 for the
            // length. The entity takes them from this direct read and the remaining fields from
            // the shared reader.
            const quint32 id = reply.ReadUInt32();
            const QByteArray hash = reply.ReadMem(CloudRecordReader::kHashLength);
            const quint32 length = reply.ReadUInt32();
            reply.SetPos(reply.GetPos() - 24); // the shared reader takes the record whole
            CloudListFile record = CloudRecordReader::readFile(reply, true);
            CloudFileEntity file;
            file.fileID = id;
            file.fileHash = hash;
            // 240000 gives 240, and 240 stays 240, so both forms end up as seconds.
            file.fileTimeLen = readLength(length);
            file.fileSize = record.fileSize;
            file.fileOrderWeight = record.fileOrderWeight;
            file.fileBitRate = record.bitRate;
            file.fileName = CloudFileEntity::dealFileName(record.fileName);
            file.userID = decimal(user);
            file.listFMVersion = fmVersion;
            file.listID = listID;
            // The store's size, count and version queries select on this flag, so songs from the
            // service must carry it to be included.
            file.needSynchronization = true;
            if (record.bHasMV) {
                file.mvHash = record.mvHash;
                file.mvTrack = record.mvTrack;
                file.mvType = record.mvType;
            }
            rep.filesArray.append(file);
        }
        return rep;
    });
}

// Reads everything it needs before the first assignment to list, so a reply that ends early leaves
// the caller's object untouched.
CloudListRep CloudFavoriteHttpDao::readListEdit(CProtocolStream& reply, CloudListEntity& list)
{
    return reading<CloudListRep>([&] {
        CloudListRep rep;
        const qint32 user = reply.ReadInt();
        reply.ReadUInt32(); // the version the change was made against
        const quint32 after = reply.ReadUInt32();
        rep.lmCount = reply.ReadUInt32();
        const quint32 records = reply.ReadUInt32();
        if (records == 0) {
            // The index is opType - 1, so opType 2 picks the second text, and the range check
            // keeps it inside the table. With another opType the result has an empty listArray and
            // list stays as it was.
            static const char* const messages[] = {"列表已存在", "列表已删除", "不存在此列表"};
            if (list.opType >= 1 && list.opType <= 3)
                throw HttpException(kRecordMissing, QString::fromUtf8(messages[list.opType - 1]));
            return rep;
        }
        const qint32 operation = reply.ReadUChar();
        const CloudListInfo info = CloudRecordReader::readListInfo(reply);
        list.opType = operation;
        list.listID = info.listID;
        list.listFMVersion = info.listFMVersion;
        list.listOrderWeight = info.listOrderWeight;
        list.listFileCount = info.listFileCount;
        list.listName = info.listName;
        list.userID = decimal(user);
        list.lmVersion = after;
        rep.listArray.append(list);
        return rep;
    });
}

// Works on a copy, so fields the reply does not carry, such as id, listRowId and songUrl, survive
// while the service's values replace the rest.
CloudFileEntity CloudFavoriteHttpDao::readFileEdit(CProtocolStream& reply, const CloudFileEntity& file)
{
    return reading<CloudFileEntity>([&] {
        const qint32 user = reply.ReadInt();
        const quint32 listID = reply.ReadUInt32();
        reply.ReadUInt32(); // base FM version
        const quint32 after = reply.ReadUInt32();
        reply.ReadUInt32(); // file count
        // Zero records means the service did not apply the edit. With opType 1 the message says
        // the song already exists, otherwise that it does not.
        if (reply.ReadUInt32() == 0)
            throw HttpException(kRecordMissing,
                                file.opType == 1 ? QStringLiteral("此歌曲已存在") : QStringLiteral("此歌曲不存在"));
        const qint32 operation = reply.ReadUChar();
        const CloudListFile record = CloudRecordReader::readFile(reply, false);
        CloudFileEntity out = file;
        out.opType = operation;
        out.fileID = record.fileID;
        out.fileHash = record.fileHash;
        out.fileTimeLen = record.fileTimeLen;
        out.fileSize = record.fileSize;
        out.fileOrderWeight = record.fileOrderWeight;
        out.fileBitRate = record.bitRate;
        out.fileName = record.fileName;
        out.listID = listID;
        out.listFMVersion = after;
        out.userID = decimal(user);
        // Without an MV in the record, the copy keeps the MV fields it had.
        if (record.bHasMV) {
            out.mvHash = record.mvHash;
            out.mvTrack = record.mvTrack;
            out.mvType = record.mvType;
        }
        return out;
    });
}

// Takes over the list's new version, which the next edit sent with this object names as its base.
// A reply without a record throws before file is changed.
void CloudFavoriteHttpDao::readFileDeletion(CProtocolStream& reply, CloudFileEntity& file)
{
    reading<bool>([&] {
        const qint32 user = reply.ReadInt();
        const quint32 listID = reply.ReadUInt32();
        reply.ReadUInt32();
        const quint32 after = reply.ReadUInt32();
        reply.ReadUInt32();
        if (reply.ReadUInt32() == 0)
            throw HttpException(kRecordMissing, QStringLiteral("不存在此记录"));
        file.listID = listID;
        file.userID = decimal(user);
        file.listFMVersion = after;
        return true;
    });
}
