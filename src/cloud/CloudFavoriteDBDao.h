#pragma once

#include "cloud/BaseDBDao.h"
#include "cloud/CloudFileEntity.h"
#include "cloud/CloudListEntity.h"

#include <QList>
#include <QStringList>

#include <optional>

class ResultSet;

// The device-side mirror of a user's cloud lists in the tables "CloudLists" and "CloudFiles"
// (made by the constructor when missing, with the index "CloudFilesIndex"). Every value goes
// into its statement as a bound parameter. Changes raise DBException (1902 for a duplicate,
// 1903 for a failed statement); queries never raise. Rows the service still holds are deleted
// softly (opType 2 for lists, 3 for songs) so the service can still be told.
class CloudFavoriteDBDao : public BaseDBDao {
public:
    CloudFavoriteDBDao();
    void verifyDBVersion();

    // Lists.
    CloudListEntity& addListEntityThrowDBException(CloudListEntity& list);
    CloudListEntity& addListEntityNoVerifyThrowDBException(CloudListEntity& list);
    CloudListEntity& updateListEntityThrowDBException(CloudListEntity& list);
    CloudListEntity& updateListEntityNoVerifyThrowDBException(CloudListEntity& list);
    CloudListEntity& delListEntityThrowDBException(CloudListEntity& list);
    void delListEntityThrowDBExceptionWithRowID(quint32 rowID);
    QList<CloudListEntity> queryListEntitysThrowDBException(const QString& userID);
    QList<CloudListEntity> queryAllListEntitys(const QString& userID);
    std::optional<CloudListEntity> getListEntityWithUserID(const QString& userID, quint32 listID);
    std::optional<CloudListEntity> getListEntityWithUserIDAndListName(const QString& userID, const QString& name);
    QList<CloudListEntity> queryListEntitysNotInListNames(const QString& userID, const QStringList& names);
    QList<CloudListEntity> queryListEntitysInListNames(const QString& userID, const QStringList& names);
    std::optional<CloudListEntity> getListEntity(quint32 rowID);
    QList<CloudListEntity> queryHasUploadListsWithUserID(const QString& userID, const QList<quint32>& notInListIDs);

    // Songs.
    CloudFileEntity& addFileEntityThrowDBException(CloudFileEntity& file);
    CloudFileEntity& addFileEntityNoVerifyThrowDBException(CloudFileEntity& file);
    // One transaction: all or nothing; an empty list raises too.
    void addFileEntitysNoVerifyThrowDBException(const QList<CloudFileEntity>& files);
    CloudFileEntity& updateFileEntityThrowDBException(CloudFileEntity& file);
    void updateFilesListIDThrowDBException(quint32 listID, quint32 listRowID);
    void updateFileListsThrowDBException(const QList<quint32>& rowIDs, qint32 opType);
    void deleteFileEntityThrowDBException(const CloudFileEntity& file);
    void deleteFileEntityThrowDBExceptionWithRowID(quint32 rowID);
    void deleteFileEntityThrowDBExceptionWithListRowID(quint32 listRowID);
    void deleteHasUploadFilesThrowDBExceptionWithListRowID(quint32 listRowID, const QList<quint32>& notInFileIDs);
    bool deleteMsuicNotInAllMusic();
    QList<CloudFileEntity> queryAllFileEntitysThrowDBException(quint32 listRowID);
    QList<CloudFileEntity> queryNotDelFileEntitysThrowDBException(quint32 listRowID);
    std::optional<CloudFileEntity> getFileEntityWithListRowId(quint32 listRowID, const QString& hash,
                                                              const QString& songUrl);
    std::optional<CloudFileEntity> getFileEntityWithListRowIdAndFileID(quint32 listRowID, quint32 fileID);
    std::optional<CloudFileEntity> getFileEntityWithRowID(quint32 rowID);
    quint32 getMinListFMVersionWithListRowID(quint32 listRowID);
    qint64 getUsedTotalSizeWithUserID(const QString& userID);
    quint32 getUsedTotalCountWithUserID(const QString& userID);

    static CloudListEntity resultToCloudListEntity(const ResultSet& row);
    static CloudFileEntity resultToCloudFileEntity(const ResultSet& row);

private:
    QList<CloudListEntity> lists(const QString& conditions, const QVariantList& args, bool countAll = false);
    QList<CloudFileEntity> files(const QString& sql, const QVariantList& args);
    static QVariantList listValues(const CloudListEntity& list);
    static QVariantList fileValues(const CloudFileEntity& file);
    static void require(bool ok);
    static qint64 insert(const QString& sql, const QVariantList& args);
};
