/*
 * Keeps one item per unique code and carries its pages from request to view. setUinqueCode and
 * setTID must precede addDataItem, which copies their values into the new item. A request is
 * tagged with the code; didReceiveData and netError find the code in the tag and move the work to
 * the main thread, where the page is parsed, merged and shown. The items have no lock of their
 * own.
 */
#include "onlinelist/NetListRegistry.h"

#include "catalogue/CatalogueJson.h"
#include "onlinelist/NetListReporter.h"
#include "onlinelist/NetListTypeTable.h"
#include "platform/MainThread.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

NetListRegistry::NetListRegistry(const TypeTable& table)
    : m_table(table)
    , m_httpQueue(std::make_unique<OperationQueue>())
{
}

NetListRegistry::~NetListRegistry() = default;

void NetListRegistry::setReporter(std::shared_ptr<NetListReporter> reporter)
{
    // The reporter needs a lock, unlike the items, because didReceiveData and netError also read
    // it outside their main-thread blocks.
    std::lock_guard lock(m_reporterLock);
    m_reporter = std::move(reporter);
}

std::shared_ptr<NetListReporter> NetListRegistry::reporter() const
{
    std::lock_guard lock(m_reporterLock);
    return m_reporter;
}

void NetListRegistry::setUinqueCode(const QString& code, qint32 protocolType,
                                    const std::shared_ptr<HDNetListView>& view)
{
    // Codes A and then B leave A as the previous one; setting B twice makes both equal.
    m_previousUniqueCode = m_curUniqueCode;
    m_curUniqueCode = code;
    m_curView = view;
    m_curProtocolType = protocolType;
}

void NetListRegistry::setTID(qint32 tID, const QString& tName, qint32 ctype)
{
    m_tID = tID;
    m_tName = tName;
    m_ctype = ctype;
}

void NetListRegistry::addDataItem(const std::shared_ptr<HDNetListView>& view)
{
    m_curView = view;
    auto item = std::make_shared<HDDataItem>();
    item->uniqueCode = m_curUniqueCode;
    item->previousUniqueCode = m_previousUniqueCode;
    item->pageSize = newItemPageSize();
    item->protocolType = m_curProtocolType;
    item->view = view;
    item->tID = m_tID;
    item->tName = m_tName;
    item->ctype = m_ctype;
    // An item already held under this code is replaced, and its loaded pages go with it.
    m_dataItems.insert(m_curUniqueCode, item);
}

void NetListRegistry::setPageSize(qint32 pageSize)
{
    if (HDDataItemPtr item = curDataItem())
        item->pageSize = pageSize;
}

void NetListRegistry::removeDataItem(const QString& code) { m_dataItems.remove(code); }

HDDataItemPtr NetListRegistry::findDataItem(const QString& code) const { return m_dataItems.value(code); }

HDDataItemPtr NetListRegistry::findDataItemWithView(const std::shared_ptr<HDNetListView>& view) const
{
    return findDataItemWithView(view.get());
}

HDDataItemPtr NetListRegistry::findDataItemWithView(const HDNetListView* view) const
{
    // An item whose view is gone yields null below, so a null argument would match it without this
    // return.
    if (!view)
        return nullptr;
    for (const HDDataItemPtr& item : m_dataItems) {
        if (item->view.lock().get() == view)
            return item;
    }
    return nullptr;
}

void NetListRegistry::zeroView(const std::shared_ptr<HDNetListView>& view)
{
    for (const HDDataItemPtr& item : m_dataItems) {
        // Only the link is cut: the item stays and can still take a reply, while a failure now
        // removes it.
        if (item->view.lock() == view)
            item->view.reset();
    }
}

void NetListRegistry::requestData()
{
    // The hook runs even when sendRequest then finds no item or no address and sends nothing.
    willRequest(true);
    sendRequest(true);
}

void NetListRegistry::requestDataWithoutCDN()
{
    willRequest(false);
    sendRequest(false);
}

void NetListRegistry::sendRequest(bool cdn)
{
    HDDataItemPtr item = curDataItem();
    if (!item)
        return;
    const QString url = m_table.requestURL(*item, cdn);
    // Left before isLoading is set, since no reply would come to clear it.
    if (url.isEmpty())
        return;
    item->isLoading = true;
    addHttpRequest(QStringLiteral("|%1").arg(m_curUniqueCode), url, m_table.userAgent(item->protocolType, cdn));
}

void NetListRegistry::addHttpRequest(const QString& tag, const QString& url, const QString& userAgent)
{
    auto job = httpthread::initGzipWithRequest(url);
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    job->setUserAgent(userAgent);
    job->setMessgage(tag);
    // shared_from_this requires that a shared_ptr already owns the registry, so no request can
    // start from a constructor.
    job->setHttpdelegate(shared_from_this());
    m_httpQueue->addOperation(job);
}

QString NetListRegistry::codeFromTag(const QString& tag)
{
    // Only the first bar separates, so a code may contain bars itself: "|a|b" gives "a|b". A tag
    // without a bar gives an empty code, and its reply is ignored.
    const qsizetype bar = tag.indexOf(u'|');
    return bar < 0 ? QString() : tag.mid(bar + 1);
}

bool NetListRegistry::isOnline() const
{
    auto r = reporter();
    return r && r->connectedToNetwork();
}

void NetListRegistry::didReceiveData(const QByteArray& data, const QString& message)
{
    const QString code = codeFromTag(message);
    if (code.isEmpty())
        return;
    // A reply without bytes still ends the item's loading state; it counts as one that did not
    // parse, and is not reported.
    platform::performOnMain([self = shared_from_this(), code, data] { self->onRecevieDataInUIThread(code, data); },
                            true);
    if (data.isNull() || !isReported(message))
        return;
    if (auto r = reporter()) {
        if (!data.isEmpty())
            r->sendListMonitor(1);
        r->sendBillListFail(1);
    }
}

void NetListRegistry::netError(const QString& error, const QString& message)
{
    const QString code = codeFromTag(message);
    if (code.isEmpty())
        return;
    // What the failure report reads of the registry is read on the main thread with the rest.
    platform::performOnMain([self = shared_from_this(), code, error] {
        // willFail comes first, because the error step may remove the item.
        if (HDDataItemPtr item = self->findDataItem(code))
            self->willFail(*item);
        self->onRequestErrorInUIThread(code, error);
    });
    if (!isReported(message))
        return;
    if (auto r = reporter()) {
        // A failure while offline sends no monitor event, only the list failure below.
        if (isOnline())
            r->sendListMonitor(0);
        r->sendBillListFail(2);
    }
}

void NetListRegistry::onRecevieDataInUIThread(const QString& code, const QByteArray& data)
{
    // The item may have been removed while the request ran; the reply is then dropped unparsed.
    HDDataItemPtr item = findDataItem(code);
    if (!item)
        return;
    item->isLoading = false;
    NetListReplyPtr reply = tokenData(item->protocolType, data);
    // Advanced before setTokenData, whose row count relies on the index being past this page. A
    // reply with another status leaves the index, so the same page can be asked for again.
    if (reply && reply->status() == 1)
        ++item->pageIndex;
    setTokenData(*item, reply);
    if (auto view = item->view.lock())
        view->didReceiveData(item.get());
}

void NetListRegistry::onRequestErrorInUIThread(const QString& code, const QString& error)
{
    HDDataItemPtr item = findDataItem(code);
    if (!item)
        return;
    item->isLoading = false;
    auto view = item->view.lock();
    // A failed item without a view is dropped with its pages; after a reply that arrived it is
    // kept.
    if (!view) {
        removeDataItem(code);
        return;
    }
    view->didRequestDataError(error);
}

NetListReplyPtr NetListRegistry::tokenData(qint32 protocolType, const QByteArray& data) const
{
    return m_table.tokenData(protocolType, data);
}

void NetListRegistry::setTokenData(HDDataItem& item, const NetListReplyPtr& reply)
{
    using Rule = NetListTypeTable::FinishRule;
    const Rule rule = m_table.finishRule(item.protocolType);
    // Under this rule the reply is discarded: no data is stored, the finish flag stays and
    // didMerge is not called.
    if (rule == Rule::None)
        return;
    if (!item.data) {
        // A failed first page leaves the data null, so the next good reply takes this branch and
        // becomes the base for later merges.
        item.data = reply;
    } else if (item.data != reply) {
        if (reply)
            item.data->merge(*reply);
        else
            item.data->markFailedPage();
    }

    // A missing reply counts as 0 rows. With a page size of 10, 7 rows or a failed page end the
    // list, while 10 rows leave the decision to the rule.
    const quint32 n = reply ? quint32(reply->count()) : 0;
    const quint32 pageSize = quint32(item.pageSize);
    if (n < pageSize) {
        item.isDataFinish = true;
    } else if (rule == Rule::A) {
        item.isDataFinish = false;
    } else if (rule == Rule::R || rule == Rule::M) {
        // The page index is already past this page: the product counts the rows so far.
        const qint64 records = reply ? reply->recordCount() : 0;
        // With page size 10 and the index at 4, the product is 30. A record count of 30 finishes
        // the list under R and M; with 35, R clears the flag and M leaves it as it was.
        const bool complete = records == qint64(item.pageSize) * (item.pageIndex - 1);
        if (complete || rule == Rule::R)
            item.isDataFinish = complete;
    }

    // Also reached with a null reply after a failed parse, so an override must check for it.
    didMerge(item, reply);
}
