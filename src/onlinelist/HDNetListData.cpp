#include "onlinelist/HDNetListData.h"

#include "onlinelist/NetListReporter.h"
#include "onlinelist/NetListTypeTable.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

namespace {

std::mutex g_instanceLock;
std::shared_ptr<HDNetListData> g_instance;

const QString kKeySearchSuccess = QStringLiteral("成功");
const QString kKeySearchFailure = QStringLiteral("失败");

} // namespace

std::shared_ptr<HDNetListData> HDNetListData::shareNetListData()
{
    std::lock_guard lock(g_instanceLock);
    if (!g_instance)
        g_instance.reset(new HDNetListData);
    return g_instance;
}

void HDNetListData::reset()
{
    std::shared_ptr<HDNetListData> old;
    std::lock_guard lock(g_instanceLock);
    old.swap(g_instance);
}

HDNetListData::HDNetListData()
    : m_httpQueue(std::make_unique<OperationQueue>())
{
}

HDNetListData::~HDNetListData() = default;

void HDNetListData::setReporter(std::shared_ptr<NetListReporter> reporter)
{
    std::lock_guard lock(m_reporterLock);
    m_reporter = std::move(reporter);
}

std::shared_ptr<NetListReporter> HDNetListData::reporter() const
{
    std::lock_guard lock(m_reporterLock);
    return m_reporter;
}

void HDNetListData::setUinqueCode(const QString& code, qint32 protocolType,
                                  const std::shared_ptr<HDNetListView>& view)
{
    m_previousUniqueCode = m_curUniqueCode;
    m_curUniqueCode = code;
    m_curView = view;
    m_curProtocolType = protocolType;
}

void HDNetListData::setTID(qint32 tID, const QString& tName, qint32 ctype)
{
    m_tID = tID;
    m_tName = tName;
    m_ctype = ctype;
}

void HDNetListData::addDataItem(const std::shared_ptr<HDNetListView>& view)
{
    m_curView = view;
    auto item = std::make_shared<HDDataItem>();
    item->uniqueCode = m_curUniqueCode;
    item->previousUniqueCode = m_previousUniqueCode;
    item->protocolType = m_curProtocolType;
    item->view = view;
    item->tID = m_tID;
    item->tName = m_tName;
    item->ctype = m_ctype;
    m_dataItems.insert(m_curUniqueCode, item);
}

void HDNetListData::setPageSize(qint32 pageSize)
{
    if (HDDataItemPtr item = curDataItem())
        item->pageSize = pageSize;
}

void HDNetListData::removeDataItem(const QString& code)
{
    m_dataItems.remove(code);
}

HDDataItemPtr HDNetListData::findDataItem(const QString& code) const
{
    return m_dataItems.value(code);
}

HDDataItemPtr HDNetListData::findDataItemWithView(const std::shared_ptr<HDNetListView>& view) const
{
    if (!view)
        return nullptr;
    for (const HDDataItemPtr& item : m_dataItems) {
        if (item->view.lock() == view)
            return item;
    }
    return nullptr;
}

void HDNetListData::zeroView(const std::shared_ptr<HDNetListView>& view)
{
    for (const HDDataItemPtr& item : m_dataItems) {
        if (item->view.lock() == view)
            item->view.reset();
    }
}

void HDNetListData::requestData()
{
    m_startDate = platform::Clock::instance().nowMs();
    sendRequest(true);
}

void HDNetListData::requestDataWithoutCDN()
{
    sendRequest(false);
}

void HDNetListData::sendRequest(bool cdn)
{
    HDDataItemPtr item = curDataItem();
    if (!item)
        return;
    const QString url = NetListTypeTable::requestURL(*item, cdn);
    if (url.isEmpty())
        return;
    item->isLoading = true;
    addHttpRequest(QStringLiteral("|%1").arg(m_curUniqueCode), url,
                   NetListTypeTable::userAgent(item->protocolType, cdn));
}

void HDNetListData::addHttpRequest(const QString& tag, const QString& url, const QString& userAgent)
{
    auto job = httpthread::initGzipWithRequest(url);
    job->setUserAgent(userAgent);
    job->setMessgage(tag);
    job->setHttpdelegate(shared_from_this());
    m_httpQueue->addOperation(job);
}

QString HDNetListData::codeFromTag(const QString& tag)
{
    const qsizetype bar = tag.indexOf(u'|');
    return bar < 0 ? QString() : tag.mid(bar + 1);
}

bool HDNetListData::isLibraryHomeTag(const QString& tag)
{
    return tag == u"|Range__Uni_000" || tag == u"|SongList__Uni_000" || tag == u"|Singer__Uni_000";
}

void HDNetListData::didReceiveData(const QByteArray& data, const QString& message)
{
    const QString code = codeFromTag(message);
    if (code.isEmpty())
        return;
    // A reply without bytes still ends the item's loading state; it counts as one that did not
    // parse, and is not reported.
    platform::performOnMain(
        [self = shared_from_this(), code, data] { self->onRecevieDataInUIThread(code, data); },
        true);
    if (data.isNull() || isLibraryHomeTag(message))
        return;
    if (auto r = reporter()) {
        if (!data.isEmpty())
            r->sendListMonitor(1);
        r->sendBillListFail(1);
    }
}

void HDNetListData::netError(const QString& error, const QString& message)
{
    const QString code = codeFromTag(message);
    if (code.isEmpty())
        return;
    // The key search report reads the registry, so it is made on the main thread with the rest.
    platform::performOnMain([self = shared_from_this(), code, error] {
        HDDataItemPtr item = self->findDataItem(code);
        if (item && item->protocolType == 18)
            self->keySearchReport(3);
        self->onRequestErrorInUIThread(code, error);
    });
    if (isLibraryHomeTag(message))
        return;
    if (auto r = reporter()) {
        if (r->connectedToNetwork())
            r->sendListMonitor(0);
        r->sendBillListFail(2);
    }
}

void HDNetListData::onRecevieDataInUIThread(const QString& code, const QByteArray& data)
{
    HDDataItemPtr item = findDataItem(code);
    if (!item)
        return;
    item->isLoading = false;
    NetListReplyPtr reply = tokenData(item->protocolType, data);
    if (reply && reply->status() == 1)
        ++item->pageIndex;
    setTokenData(*item, reply);
    if (auto view = item->view.lock())
        view->didReceiveData(item.get());
}

void HDNetListData::onRequestErrorInUIThread(const QString& code, const QString& error)
{
    HDDataItemPtr item = findDataItem(code);
    if (!item)
        return;
    item->isLoading = false;
    auto view = item->view.lock();
    if (!view) {
        removeDataItem(code);
        return;
    }
    view->didRequestDataError(error);
}

NetListReplyPtr HDNetListData::tokenData(qint32 protocolType, const QByteArray& data)
{
    return NetListTypeTable::tokenData(protocolType, data);
}

void HDNetListData::setTokenData(HDDataItem& item, const NetListReplyPtr& reply)
{
    using Rule = NetListTypeTable::FinishRule;
    const Rule rule = NetListTypeTable::finishRule(item.protocolType);
    if (rule == Rule::None)
        return;
    if (!item.data) {
        item.data = reply;
    } else if (item.data != reply) {
        if (reply)
            item.data->merge(*reply);
        else
            item.data->markFailedPage();
    }

    const quint32 n = reply ? quint32(reply->count()) : 0;
    const quint32 pageSize = quint32(item.pageSize);
    if (n < pageSize) {
        item.isDataFinish = true;
    } else if (rule == Rule::A) {
        item.isDataFinish = false;
    } else if (rule == Rule::R || rule == Rule::M) {
        // The page index is already past this page: the product counts the rows so far.
        const qint64 records = reply ? reply->recordCount() : 0;
        const bool complete = records == qint64(item.pageSize) * (item.pageIndex - 1);
        if (complete || rule == Rule::R)
            item.isDataFinish = complete;
    }

    if (item.protocolType == 18)
        keySearchReport(reply && reply->recordCount() > 0 ? 1 : 2);
}

void HDNetListData::keySearchReport(qint32 errorCode)
{
    auto r = reporter();
    if (!r)
        return;
    const qint32 cost = qint32(platform::Clock::instance().nowMs() - m_startDate);
    r->addKeySearchAction(m_tName, errorCode == 1 ? kKeySearchSuccess : kKeySearchFailure, cost,
                          m_ctype, errorCode);
}
