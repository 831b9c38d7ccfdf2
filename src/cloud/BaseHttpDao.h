#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Base of the blocking service clients: one POST on the calling thread, or HttpException.
class BaseHttpDao {
public:
    static constexpr int kTimeOutSeconds = 15;
    static constexpr int kTimeOutRetries = 3;

    virtual ~BaseHttpDao() = default;

    // Posts the bytes as the raw request body and returns the reply body. The header's
    // "UserAgent" names the user-agent tag. Throws HttpException 999 for a status other than 200,
    // a transport failure (after up to three retries on a time-out) or an empty reply.
    QByteArray doPostThrowHttpExceptionWithUrl(const QString& url, const QByteArray& postData,
                                               const QVariantMap& header) const;
};
