#pragma once

#include "account/AskForDownLoadRep.h"
#include "account/AskForSongInfo.h"
#include "account/NetUserInfo.h"
#include "account/UserRightInfo.h"
#include "settings/BaseHttpDao.h"

#include <QList>

class CProtocolStream;

// The blocking client of the user-rights server: the packed binary protocol in the scrambled
// envelope of the cloud lists, command 10170 (the account's rights) and 10171 (may these songs
// be downloaded). Every message starts with the same header of client and account fields.
// Replies are read within their bytes: one that ends early counts as a failure.
class UserRightHttpDao : public BaseHttpDao {
public:
    static constexpr quint16 kRightsCommand = 10170;
    static constexpr quint16 kDownloadCommand = 10171;
    static constexpr quint8 kAllowed = 144;
    static constexpr quint8 kFailed = 145;
    static constexpr quint8 kRefused = 143;
    static constexpr quint8 kUnknownVipType = 152;
    // The channel whose builds speak to the test server.
    static constexpr const char* kTestChannel = "444";
    static constexpr const char* kTestServerUrl = "http://192.168.10.44:9638";

    // The rights of the user; raises HttpException (999 for the exchange, else the status).
    UserRightInfo getUserRightThrowHttpExceptionWithUserInfo(const NetUserInfo& user, const QVariantMap& header) const;
    // Never raises for a failed exchange or a short reply: that answers status 145.
    AskForDownLoadRep askForDownLoadWithSongInfo(const QList<AskForSongInfo>& songs, const NetUserInfo& user,
                                                 const QVariantMap& header) const;
    // Posts the packed message and answers a stream over the unpacked reply (GB 18030 texts).
    CProtocolStream doPostDataThrowHttpException(const CProtocolStream& message, const QVariantMap& header) const;

    // The test server for the test channel, else one of the configured rights servers at random.
    static QString host_url();
    static quint8 getSystemType();
    static quint16 getAppVersion();
    // The process-wide user's id; 0 when empty.
    static qint32 getUserID();
    static quint16 getChannelFlag();

    // The header fields of both commands.
    static void writeHeader(CProtocolStream& message, quint16 command, const NetUserInfo& user);
    // The rights of a status-144 reply, read after its status byte.
    static UserRightInfo readRights(CProtocolStream& reply);
};
