/*
 * Fetches the keyword list and reports to one delegate. HttpAllrip answers from the held list or
 * queues a request; the reply enters at didReceiveData, hops to the main thread and is unpacked
 * and parsed in onReceiveData. Failures make the same hop in netError. The lock covers the
 * delegate pointer, not the list.
 */
#include "screens/search/VivirSearchData.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/SearchCommend.h"
#include "platform/MainThread.h"
#include "screens/search/NetSearchDataDelegate.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

namespace {
std::shared_ptr<VivirSearchData>& searchDataSlot()
{
    static std::shared_ptr<VivirSearchData> shared;
    return shared;
}
} // namespace

std::shared_ptr<VivirSearchData> VivirSearchData::initNetSearchData()
{
    if (!searchDataSlot())
        searchDataSlot() = std::make_shared<VivirSearchData>();
    return searchDataSlot();
}

void VivirSearchData::reset() { searchDataSlot().reset(); }

VivirSearchData::VivirSearchData() = default;

VivirSearchData::~VivirSearchData() = default;

void VivirSearchData::setDelegate(NetSearchDataDelegate* delegate)
{
    std::lock_guard hold(m_lock);
    m_delegate = delegate;
}

NetSearchDataDelegate* VivirSearchData::delegate() const
{
    std::lock_guard hold(m_lock);
    return m_delegate;
}

void VivirSearchData::HttpAllrip()
{
    // A held but empty list does not count: the next call asks the service again.
    if (m_allArray && !m_allArray->isEmpty()) {
        if (NetSearchDataDelegate* d = delegate())
            d->DataRe();
        return;
    }
    // The queue is a member so that it outlives this call; each new request replaces the previous
    // queue.
    m_httpQueue = std::make_unique<OperationQueue>();
    const auto job = httpthread::initGzipWithRequest(SearchCommend::searchCommendURL());
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    job->setUserAgent(QStringLiteral("Search"));
    job->setMessgage(QLatin1String(kMessage));
    // The object must be owned by a shared_ptr, as initNetSearchData makes it; otherwise
    // shared_from_this throws.
    job->setHttpdelegate(shared_from_this());
    m_httpQueue->addOperation(job);
}

void VivirSearchData::didReceiveData(const QByteArray& data, const QString& message)
{
    if (message != QLatin1String(kMessage))
        return;
    // The queued step holds a weak pointer, so a source that is gone by then drops the reply.
    const std::weak_ptr<VivirSearchData> weak = weak_from_this();
    platform::performOnMain([weak, data] {
        if (auto self = weak.lock())
            self->onReceiveData(data);
    }, true);
}

void VivirSearchData::onReceiveData(const QByteArray& data)
{
    // The parse result replaces the old list whatever it is, and DataRe follows in either case, so
    // the delegate has to check allArray() itself.
    m_allArray = SearchCommend::tokenSearchCommend(CatalogueJson::unpacked(data));
    keywordsHeld();
    if (NetSearchDataDelegate* d = delegate())
        d->DataRe();
}

void VivirSearchData::netError(const QString& error, const QString&)
{
    // Told on the main thread, where the delegate is set and cleared.
    const std::weak_ptr<VivirSearchData> weak = weak_from_this();
    platform::performOnMain([weak, error] {
        if (auto self = weak.lock())
            if (NetSearchDataDelegate* d = self->delegate())
                d->SearchErrReWithErrString(error);
    });
}
