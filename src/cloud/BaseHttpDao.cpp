/*
 * Runs a blocking POST and sorts the outcome into a retry, an HttpException or the reply body. A
 * time-out can lead round the loop again; the other outcomes leave it.
 */
#include "cloud/BaseHttpDao.h"

#include "cloud/CloudLog.h"
#include "cloud/HttpException.h"
#include "settings/HttpRequest.h"

QByteArray BaseHttpDao::doPostThrowHttpExceptionWithUrl(const QString& url, const QByteArray& postData,
                                                        const QVariantMap& header) const
{
    // Attempts 0 to 3 make at most four POSTs, so with 15 seconds each the calling thread can wait
    // about a minute.
    for (int attempt = 0;; ++attempt) {
        auto request = HttpRequest::create(url);
        request->setRequestMethod(QStringLiteral("POST"));
        request->setPostBody(postData);
        request->setTimeOutSeconds(kTimeOutSeconds);
        if (header.contains(QStringLiteral("UserAgent")))
            request->SetMXUserAgent(header.value(QStringLiteral("UserAgent")).toString());
        request->startSynchronous();
        const int status = request->responseStatusCode();
        // The status decides only when the transport worked; after a failure it just goes into the
        // message.
        if (!request->failed() && status != 200) {
            qCWarning(lcCloud) << "blocking POST answered" << status;
            throw HttpException(HttpException::kNoCode, QStringLiteral("返回码不是200:%1").arg(status));
        }
        if (request->failed()) {
            const QString error = request->errorText();
            // Leaving off the first letter matches both "Timeout" and "timeout".
            if (error.contains(QLatin1String("imeout")) && attempt < kTimeOutRetries)
                continue;
            qCWarning(lcCloud) << "blocking POST failed:" << error;
            throw HttpException(HttpException::kNoCode, QStringLiteral("错误码:%1;错误信息:%2").arg(status).arg(error));
        }
        if (request->responseData().isEmpty())
            throw HttpException(HttpException::kNoCode, QStringLiteral("返回数据为空"));
        return request->responseData();
    }
}
