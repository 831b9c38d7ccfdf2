/*
 * Starts a network job and brings its outcome back to the main thread as one of two callbacks. The
 * relay is the job's delegate, and each posted call holds a shared pointer to it, so it lives
 * until that call has run. The guard stands for the receiver's lifetime: once it has expired,
 * neither callback is made.
 */
#include "commonview/JobRelay.h"

#include "catalogue/CatalogueJson.h"
#include "commonview/CommonViewLog.h"
#include "platform/MainThread.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

JobRelay::JobRelay(std::weak_ptr<void> guard, OnData onData, OnError onError)
    : m_guard(std::move(guard))
    , m_onData(std::move(onData))
    , m_onError(std::move(onError))
{
}

void JobRelay::send(OperationQueue& queue, const QString& url, const QString& userAgent, const QString& message,
                    std::weak_ptr<void> guard, OnData onData, OnError onError, qint64 maxReplyBytes)
{
    // The relay must be owned by a shared_ptr from the start, because the reply methods call
    // shared_from_this.
    auto relay = std::shared_ptr<JobRelay>(new JobRelay(std::move(guard), std::move(onData), std::move(onError)));
    auto job = httpthread::initGzipWithRequest(url);
    // Zero or a negative limit selects the catalogue's default size.
    job->setMaxResponseBytes(maxReplyBytes > 0 ? maxReplyBytes : CatalogueJson::kMaxReplyBytes);
    job->setUserAgent(userAgent);
    job->setMessgage(message);
    job->setHttpdelegate(relay);
    // The job is queued last, when its limit, headers and delegate are in place, as it may start
    // at once.
    queue.addOperation(job);
}

void JobRelay::didReceiveData(const QByteArray& data, const QString&)
{
    platform::performOnMain([self = shared_from_this(), data] {
        // Tested when the call runs on the main thread, not when the reply arrives, so a receiver
        // that goes away in between is left alone. A default-constructed guard counts as expired
        // and blocks both callbacks.
        if (self->m_guard.expired())
            return;
        if (self->m_onData)
            self->m_onData(data);
    });
}

void JobRelay::netError(const QString& error, const QString& message)
{
    // Logged before the switch of thread, so a failure is recorded even when the receiver is gone.
    qCWarning(lcCommonView) << "request" << message << "failed:" << error;
    platform::performOnMain([self = shared_from_this(), error] {
        if (self->m_guard.expired())
            return;
        if (self->m_onError)
            self->m_onError(error);
    });
}
