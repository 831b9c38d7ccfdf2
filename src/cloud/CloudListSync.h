#pragma once

#include "cloud/CloudLMVersionInfo.h"
#include "cloud/CloudListData.h"
#include "cloud/CloudOneListInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class CProtocolStream;

// The cloud-list protocol's endpoint, its scrambled envelope and its read commands (version,
// list infos, files of one list). Every reply reader stays inside the received bytes: a reply
// that ends before a field it must read gives no record.
class CloudListSync {
public:
    static constexpr int kHeaderLength = 10;
    static constexpr quint16 kVersionCommand = 6;
    static constexpr quint16 kListInfosCommand = 10;
    static constexpr quint16 kFilesCommand = 20;
    // Port of the built-in endpoint, on the service host.
    static constexpr int kDefaultPort = 8011;

    // "netfavorite" of the server configuration, else the built-in endpoint. May block while
    // the configuration is fetched.
    static QString cloudListURL();

    // 01 00, uint32 body length, int32 CRC of the plain body, the scrambled body.
    static QByteArray CloudProtocolPack(const QByteArray& body);
    // The unscrambled body: everything after the 10-byte header, whatever its length field
    // says; a CRC that does not match is logged and the body returned all the same. A reply
    // shorter than the header gives an empty body.
    static QByteArray CloudProtocolUnPack(const QByteArray& reply);

    static QByteArray cloudLMVersion(const QString& userID);
    static QByteArray cloudListInfos(const QString& userID, quint32 lmVersion, quint32 startNO);
    static QByteArray cloudListFileInfo(const QString& userID, quint32 listID, quint32 listFMVersion,
                                        quint32 startNO);

    // nullptr for an absent, empty or unreadable reply.
    static std::shared_ptr<CloudLMVersionInfo> tokenLMVersionInfo(const QByteArray& reply);
    // Also refills the edit manager's list table (emptied by any reply that is not empty).
    static std::shared_ptr<CloudListData> tokenCloudListInfos(const QByteArray& reply);
    static std::shared_ptr<CloudOneListInfo> tokenOneCloudListInfos(const QByteArray& reply);

    // Opens a reply for reading: nothing for an absent or empty reply.
    static std::optional<CProtocolStream> openReply(const QByteArray& reply);
};
