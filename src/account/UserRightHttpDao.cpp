/*
 * Builds the binary requests to the rights server, posts them and decodes the replies. Both
 * requests write the shared header first, append what they need and go through
 * doPostDataThrowHttpException, which packs, posts and unpacks. A reply starts with a status byte
 * that decides which fields are read after it. The rights query reports failures by exception,
 * while the download ask folds them into the record it returns. Fields are found by position
 * alone, so the order of writes and reads is the protocol itself.
 */
#include "account/UserRightHttpDao.h"

#include "account/AccountLog.h"
#include "account/UserOpBLL.h"
#include "catalogue/NetListProtocol.h"
#include "cloud/CloudListSync.h"
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"
#include "foundation/RangeException.h"
#include "foundation/StatisticInfo.h"
#include "foundation/Str.h"
#include "settings/HttpException.h"

#include <QRandomGenerator>

namespace {

// Serves both a refusal by the server and a failed exchange, so the two give the same tip.
const QString kRetryLater = QStringLiteral("下载失败，稍后重试");

// A text field; an absent text still takes its length byte.
QString present(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// A text that does not convert yields 0 instead of an error; the callers then narrow the result to
// the width of their header field.
qint64 number(const QString& text) { return Str::stringToNumber(text).toLongLong(); }

HttpException rightsRefusal(quint8 status)
{
    // The status itself travels as the exception's code; one without a case here, such as 143,
    // gets the default text.
    switch (status) {
    case UserRightHttpDao::kFailed: return {status, QStringLiteral("失败")};
    case UserRightHttpDao::kUnknownVipType: return {status, QStringLiteral("未知VIP类型")};
    default: return {status, QStringLiteral("无此错误码定义:")};
    }
}

} // namespace

QString UserRightHttpDao::host_url()
{
    if (StatisticInfo::channelFlag() == QLatin1String(kTestChannel))
        return QLatin1String(kTestServerUrl);
    // Empty parts are dropped, so "a,,b" gives two servers and an empty setting gives an empty
    // list, which must be caught before an index is drawn.
    const QStringList servers = NetListProtocol::userRightServerIps().split(u',', Qt::SkipEmptyParts);
    if (servers.isEmpty()) {
        qCWarning(lcAccount) << "no rights server configured";
        return QStringLiteral("http://");
    }
    // bounded(n) draws from 0 to n-1, so the index fits the list; trimming allows spaces around
    // the commas.
    return QStringLiteral("http://") + servers.at(QRandomGenerator::global()->bounded(servers.size())).trimmed();
}

quint8 UserRightHttpDao::getSystemType() { return StatisticInfo::urlplat() == QLatin1String("3") ? 3 : 2; }

// The field is 16 bits wide, so the number has to stay within 65535 to arrive intact: 65536 would
// go out as 0.
quint16 UserRightHttpDao::getAppVersion() { return quint16(number(StatisticInfo::appVersion())); }

qint32 UserRightHttpDao::getUserID() { return qint32(number(UserOpBLL::shareUserInfo().userID)); }

quint16 UserRightHttpDao::getChannelFlag() { return quint16(number(StatisticInfo::channelFlag())); }

void UserRightHttpDao::writeHeader(CProtocolStream& message, quint16 command, const NetUserInfo& user)
{
    message.WriteUShort(command);
    message.WriteChar(getSystemType());
    message.WriteUShort(getAppVersion());
    message.WriteInt(getUserID());
    message.WriteUShort(getChannelFlag());
    // The VIP fields come from the caller's record, but the user id above comes from the
    // process-wide user; the header describes one account only if both belong to the same user.
    message.WriteInt(qint32(user.userVIPType));
    message.WriteLongLong(user.vipbegin);
    message.WriteLongLong(user.vipexpire);
    message.WriteChar(quint8(user.vipcheckout));
    message.WriteByteEncodingString(present(StatisticInfo::udid()));
}

CProtocolStream UserRightHttpDao::doPostDataThrowHttpException(const CProtocolStream& message,
                                                               const QVariantMap& header) const
{
    // The server is chosen for each post, so two requests in a row may reach different ones.
    const QByteArray reply =
        doPostThrowHttpExceptionWithUrl(host_url(), CloudListSync::CloudProtocolPack(message.GetData()), header);
    return CProtocolStream(CloudListSync::CloudProtocolUnPack(reply), CodePage::kGb18030);
}

UserRightInfo UserRightHttpDao::readRights(CProtocolStream& reply)
{
    UserRightInfo rights;
    // Each read moves on by its field's width, so a changed order or type would shift everything
    // after it. A reply that ends midway leaves by RangeException, and no half-filled record is
    // returned.
    rights.maxListenQuality = reply.ReadUShort();
    rights.canListenSQ = reply.ReadChar() != 0;
    rights.maxDownloadQuality = reply.ReadUShort();
    rights.canDownloadSQ = reply.ReadChar() != 0;
    rights.needAskToServerForListen = reply.ReadChar() != 0;
    rights.needAskToServerForDown = reply.ReadChar() != 0;
    // Read unsigned and then cast, so 0xFFFFFFFF becomes -1, the mark for unlimited.
    rights.restDownloadCount = qint32(reply.ReadUInt32());
    rights.totalDownloadCount = qint32(reply.ReadUInt32());
    rights.canOfflinePlay = reply.ReadChar() != 0;
    rights.canPlayAndSave = reply.ReadChar() != 0;
    rights.totalCacheCount = qint32(reply.ReadUInt32());
    rights.vipTypeName = reply.ReadByteString();
    rights.isFromNet = true;
    return rights;
}

UserRightInfo UserRightHttpDao::getUserRightThrowHttpExceptionWithUserInfo(const NetUserInfo& user,
                                                                           const QVariantMap& header) const
{
    CProtocolStream message;
    writeHeader(message, kRightsCommand, user);
    CProtocolStream reply = doPostDataThrowHttpException(message, header);
    try {
        const quint8 status = reply.ReadUChar();
        if (status != kAllowed) {
            qCWarning(lcAccount) << "rights server refused with status" << status;
            throw rightsRefusal(status);
        }
        return readRights(reply);
    } catch (const RangeException&) {
        qCWarning(lcAccount) << "rights reply ends before its fields";
        // A short reply becomes the same exception type as a refusal, so callers need not know
        // RangeException.
        throw HttpException(HttpException::kTransportError, QStringLiteral("返回数据异常"));
    }
}

AskForDownLoadRep UserRightHttpDao::askForDownLoadWithSongInfo(const QList<AskForSongInfo>& songs,
                                                               const NetUserInfo& user,
                                                               const QVariantMap& header) const
{
    CProtocolStream message(QByteArray(), CodePage::kGb18030);
    writeHeader(message, kDownloadCommand, user);
    // The count tells how many song records follow; with 16 bits the list must not exceed 65535
    // songs.
    message.WriteUShort(quint16(songs.size()));
    for (const AskForSongInfo& song : songs) {
        message.WriteByteEncodingString(present(song.fileName));
        message.WriteMem(song.hash);
        message.WriteUShort(quint16(song.bitrate));
        message.WriteUShort(quint16(song.quality));
        message.WriteByteEncodingString(present(song.extname));
    }
    AskForDownLoadRep rep;
    try {
        CProtocolStream reply = doPostDataThrowHttpException(message, header);
        rep.status = reply.ReadUChar();
        // Nothing after the status is read here: the record keeps status 143 and gets the local
        // tip.
        if (rep.status == kRefused) {
            rep.tip = kRetryLater;
            return rep;
        }
        rep.restDownloadCount = reply.ReadUInt32();
        // Status 144 gets a fixed text and the reply's own is not read; for others, such as 145,
        // the server's text follows the count.
        rep.tip = rep.status == kAllowed ? QStringLiteral("容许") : reply.ReadByteString();
    } catch (const HttpException& e) {
        qCWarning(lcAccount) << "download ask failed:" << e.reason();
        rep = {kFailed, 0, kRetryLater};
    } catch (const RangeException&) {
        qCWarning(lcAccount) << "download ask reply ends before its fields";
        // Replaces the whole record, because the status may already be set: a reply cut off right
        // after byte 144 must answer 145, not allowed.
        rep = {kFailed, 0, kRetryLater};
    }
    return rep;
}
