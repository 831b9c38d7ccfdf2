/*
 * Requests keyword suggestions over HTTP and delivers them to a delegate. SearchPromptHttpRe
 * queues a job whose message carries the keyword; didReceiveData moves the answer to the main
 * thread, where showKeywordMatchResult has tokenlist parse it into the kept list and then
 * notifies. Because the keyword travels with the job, a late reply is still matched with its own
 * request and not with the latest typed text. The mutex guards the typed keyword, while the kept
 * list and the delegate rely on staying on the main thread.
 */
#include "catalogue/SearchPromptProtocol.h"

#include "platform/Singleton.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "platform/MainThread.h"
#include "settings/httpthread.h"

namespace {

using J = CatalogueJson;

} // namespace

SearchPromptProtocol::SearchPromptProtocol()
    : m_promptList(std::make_shared<SearchPromptList>())
{
}

std::shared_ptr<SearchPromptProtocol> SearchPromptProtocol::sharedSearchPromptProtocol()
{
    return platform::Singleton<SearchPromptProtocol>::shared();
}

QString SearchPromptProtocol::searchPromptURL()
{
    if (!CatalogueConfig::configReady())
        return QStringLiteral("");
    const QString query = QStringLiteral("?cmd=302");
    const QString value = CatalogueConfig::configValue("topkeyword");
    // The order is the reverse of SearchCommend::searchCommendURL: here the value comes first and
    // must start with "http", and the cdn entry is the fallback, taken whenever it is not empty.
    if (value.startsWith(QStringLiteral("http")))
        return value + query;
    const QString cdn = CatalogueConfig::configCdn("topkeyword");
    return cdn.isEmpty() ? QStringLiteral("") : cdn + query;
}

void SearchPromptProtocol::SearchPromptHttpRe(const QString& keyword)
{
    {
        // The inner block releases the mutex before the request is built and queued.
        QMutexLocker lock(&m_mutex);
        m_tempKey = keyword;
    }
    const QString url = searchPromptURL() + QStringLiteral("&keyword=") + OAURLEncodingAdditions::utf8Encoding(keyword);
    const auto job = httpthread::initGzipWithRequest(url);
    job->setMaxResponseBytes(J::kMaxReplyBytes);
    job->setUserAgent(QStringLiteral("Search"));
    // The message is the only link from a reply back to its keyword; showKeywordMatchResult checks
    // this prefix and cuts it off again.
    job->setMessgage(QLatin1String(kMessagePrefix) + keyword);
    // The client lives as long as the process: the job may hold it without owning it.
    job->setHttpdelegate(std::shared_ptr<DownloadHelperDelegate>(this, [](DownloadHelperDelegate*) {}));
    m_httpQueue.addOperation(job);
}

void SearchPromptProtocol::didReceiveData(const QByteArray& body, const QString& message)
{
    // Only a null body stops here. An empty but non-null one goes on to tokenlist, which then
    // drops the kept list.
    if (body.isNull())
        return;
    // Body and message are captured by value, so the lambda does not depend on the caller's
    // references.
    platform::performOnMain([this, body, message] { showKeywordMatchResult(body, message); }, true);
}

void SearchPromptProtocol::netError(const QString&, const QString&)
{
    // A failed suggestion request shows nothing.
}

void SearchPromptProtocol::showKeywordMatchResult(const QByteArray& body, const QString& message)
{
    const QString prefix = QLatin1String(kMessagePrefix);
    if (!message.startsWith(prefix))
        return;
    // The returned list is the kept one itself, not a copy, so the key array rebuilt below is also
    // what getSearchResultArray returns.
    const auto list = tokenlist(body);
    if (!list)
        return;
    list->searchResultKeyArray.clear();
    for (const SearchPromptInfo& info : list->infos)
        list->searchResultKeyArray.append(info.keyword);
    // A message that is just the prefix belongs to an empty keyword: the list is still updated,
    // but the delegate hears nothing.
    const bool hasKeyword = message.size() > prefix.size();
    if (!hasKeyword || list->status == 0 || list->searchResultKeyArray.isEmpty())
        return;
    // Locking the weak pointer keeps the delegate alive during the call; if it is already gone,
    // the reply is only kept. The 29 characters of the prefix are cut off, so
    // "SearchPromptProtocol_message_abc" reports "abc".
    if (const auto delegate = m_delegate.lock())
        delegate->returnSearchDate(message.mid(prefix.size()), list->searchResultKeyArray);
}

std::shared_ptr<SearchPromptList> SearchPromptProtocol::tokenlist(const QByteArray& body)
{
    const auto json = J::parseObject(body);
    if (!json || json->isEmpty()) {
        m_promptList.reset();
        return nullptr;
    }
    // A new list is needed after an unreadable reply has set the pointer to null; otherwise the
    // same object is refilled, and holders of promptList() see the change.
    if (!m_promptList)
        m_promptList = std::make_shared<SearchPromptList>();
    m_promptList->status = qint32(J::intValue(*json, "status"));
    // Status 0 carries an error text instead of suggestions, so the count and the entries are not
    // read.
    if (m_promptList->status == 0) {
        m_promptList->error = J::text(*json, "error");
        return m_promptList;
    }
    m_promptList->recordcount = qint32(J::intValue(*json, "recordcount"));
    m_promptList->infos = tokeninfo(J::array(*json, "data"));
    return m_promptList;
}

QList<SearchPromptInfo> SearchPromptProtocol::tokeninfo(const QJsonArray& data)
{
    QList<SearchPromptInfo> infos;
    for (const QJsonValue& v : data) {
        // An element that is not an object turns into an empty object, so it still adds an entry.
        const QJsonObject o = v.toObject();
        SearchPromptInfo info;
        info.keyword = J::text(o, "keyword");
        info.searchcount = qint32(J::intValue(o, "searchcount"));
        info.songcount = qint32(J::intValue(o, "songcount"));
        infos.append(info);
    }
    return infos;
}

QStringList SearchPromptProtocol::getSearchResultArray() const
{
    // The list is null after an unreadable reply, which reads as no suggestions.
    return m_promptList ? m_promptList->searchResultKeyArray : QStringList();
}

QString SearchPromptProtocol::tempKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_tempKey;
}

void SearchPromptProtocol::setSearchPromptProtocolDelegte(std::weak_ptr<SearchPromptProtocolDelegte> delegate)
{
    m_delegate = std::move(delegate);
}

void SearchPromptProtocol::reset()
{
    QMutexLocker lock(&m_mutex);
    m_tempKey.clear();
    m_delegate.reset();
    // A fresh list, not null, brings back the state the constructor sets up.
    m_promptList = std::make_shared<SearchPromptList>();
}
