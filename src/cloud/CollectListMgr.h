#pragma once

#include "cloud/CloudListInfo.h"
#include "cloud/CollectListItemDeleteResponse.h"
#include "cloud/CollectListItemModifyResponse.h"
#include "cloud/CollectListResponse.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class CProtocolStream;
class SongInfo;

// The edit side of the cloud-list protocol: the client's table of the user's cloud lists (by list
// id), its LM version and user id, the bodies of the list, add and delete commands, and their
// reply readers, which bring the table up to date. Every operation runs under one lock; any
// thread may call it. Builders return an empty array when they refuse.
class CollectListMgr {
public:
    static constexpr quint16 kListCommand = 100;
    static constexpr quint16 kAddFilesCommand = 200;
    static constexpr quint16 kDeleteFilesCommand = 201;
    static constexpr quint32 kAllFiles = 0xFFFFFFFF;

    static std::shared_ptr<CollectListMgr> collectLisgMgr();
    // Drops the process-wide manager; for tests.
    static void resetInstance();

    void removeAllLists();
    void addListInfo(const CloudListInfo& info);
    void removeListInfoByListID(quint32 listID);
    // The first list of exactly that name; nothing for a null name.
    std::optional<CloudListInfo> collectListInfoForListName(const QString& name) const;
    QList<CloudListInfo> lists() const;
    int listCount() const;
    quint32 lmVersion() const;
    void setLmVersion(quint32 version);
    qint32 userID() const;
    void setUserID(qint32 userID);
    // The table, user id and version of a list-info reply, at once.
    void replaceAll(const QList<CloudListInfo>& lists, qint32 userID, quint32 lmVersion);
    QString cloudListURL() const;

    QByteArray collectListAdd(const QString& name);
    QByteArray collectListDelete(const QString& name);
    QByteArray collectListModify(const QString& name, const QString& targetName, qint32 orderWeight);
    QByteArray collectListItemAdd(const QString& name, const std::shared_ptr<SongInfo>& song);
    // A null list refuses; an empty list gives a request without songs.
    QByteArray collectListBatchItemAdd(const QString& name,
                                       const std::optional<QList<std::shared_ptr<SongInfo>>>& songs);
    QByteArray collectListItemDelete(const QString& name, quint32 fileID);
    QByteArray collectListBatchItemDelete(const QString& name, const QList<quint32>& fileIDs);
    QByteArray collectListItemDeleteAll(const QString& name);

    // nullptr for an absent, empty or unreadable reply.
    std::shared_ptr<CollectListResponse> tokenCollectListResponse(const QByteArray& reply);
    std::shared_ptr<CollectListItemModifyResponse> tokenCollectListItemModifyResponse(const QByteArray& reply);
    std::shared_ptr<CollectListItemDeleteResponse> tokenCollectListItemDeleteResponse(const QByteArray& reply);

private:
    QByteArray listOperation(quint8 operation, quint32 listID, quint32 orderWeight, const QString& name) const;
    void filesHead(quint16 command, const CloudListInfo& list, CProtocolStream& stream) const;
    std::optional<CloudListInfo> findLocked(const QString& name) const;
    // Version check of a file edit reply against the table; true when the client was behind.
    bool applyFileVersion(quint32 listID, quint32 base, quint32 after);

    mutable QMutex m_lock;
    QMap<quint32, CloudListInfo> m_collectLists;
    quint32 m_lmVersion = 0;
    qint32 m_userID = 0;
};
