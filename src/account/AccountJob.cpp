/*
 * Turns an address and a body into a configured POST job, with the gzip variant on request, and
 * returns the queue that holds it. The reply size is capped at the catalogue's limit.
 */
#include "account/AccountJob.h"

#include "catalogue/CatalogueJson.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

std::unique_ptr<OperationQueue> AccountJob::post(const QString& url, const QByteArray& body, bool acceptGzip,
                                                 const QString& userAgent, const QString& message,
                                                 std::shared_ptr<DownloadHelperDelegate> delegate)
{
    auto job = acceptGzip ? httpthread::initGzipWithRequestPostData(url, body)
                          : httpthread::initWithRequestPostData(url, body);
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    job->setUserAgent(userAgent);
    job->setMessgage(message);
    job->setHttpdelegate(std::move(delegate));
    auto queue = std::make_unique<OperationQueue>();
    // Queued last, so the size limit, user agent, message and delegate are in place before the job
    // can run.
    queue->addOperation(job);
    return queue;
}
