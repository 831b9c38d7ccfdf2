#pragma once

#include "cloud/CloudFilesRep.h"
#include "cloud/CloudListRep.h"
#include "cloud/CloudVersionRep.h"
#include "settings/BaseHttpDao.h"
#include "settings/HttpException.h"

class CProtocolStream;

// A blocking client of the cloud-list protocol over the mirror's records: each operation posts
// one request on the calling thread and returns its answer or throws HttpException (the low byte
// of a failure status, 200 when an edit came back without a record, 999 for HTTP failures).
// Replies that end before a field they promise throw 145.
class CloudFavoriteHttpDao : public BaseHttpDao {
public:
    CloudVersionRep getVersionThrowHttpExceptionWithUserID(const QString& userID, const QVariantMap& header) const;
    CloudListRep getLMThrowHttpExceptionWithUserID(const QString& userID, quint32 lmVersion, quint32 startNO,
                                                   const QVariantMap& header) const;
    CloudFilesRep getFileThrowHttpExceptionWithList(const CloudListEntity& list, quint32 startNO,
                                                    const QVariantMap& header) const;
    // opType 1 add, 2 delete, 3 rename; the entity takes what the service answered.
    CloudListRep listOpThrowHttpException(CloudListEntity& list, const QVariantMap& header) const;
    CloudFileEntity& addAndUpdateFileThrowHttpException(CloudFileEntity& file, const QVariantMap& header) const;
    CloudFileEntity& deleteFileThrowHttpException(CloudFileEntity& file, const QVariantMap& header) const;

    CProtocolStream doPostDataThrowHttpException(const CProtocolStream& body, const QVariantMap& header) const;
    QString hostUrl() const;
    static HttpException createException(quint8 status);

    // The readers of the replies, after their status: each takes the reply's fields or throws
    // HttpException 145 where the reply ends before one (200 for an edit answered without its
    // record). An edit's reader gives the list or file as the service left it.
    static CloudVersionRep readVersion(CProtocolStream& reply);
    static CloudListRep readLists(CProtocolStream& reply);
    static CloudFilesRep readFiles(CProtocolStream& reply);
    static CloudListRep readListEdit(CProtocolStream& reply, CloudListEntity& list);
    static CloudFileEntity readFileEdit(CProtocolStream& reply, const CloudFileEntity& file);
    static void readFileDeletion(CProtocolStream& reply, CloudFileEntity& file);

private:
    // Reads the status; throws unless it is a success (lowByteOnly: any status whose low byte is 144).
    static void requireSuccess(CProtocolStream& reply, bool lowByteOnly = false);
    // Posts the body and reads the status of the reply, which it returns positioned after it.
    CProtocolStream exchange(const CProtocolStream& body, const QVariantMap& header, bool lowByteOnly = false) const;
    template <typename T> static T reading(const std::function<T()>& read);
};
