#include "catalogue/SearchPromptProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/PlainURLReader.h"
#include "foundation/NSDataCdnProtocol.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "platform/MainThread.h"

#include <QCoreApplication>

namespace {

using J = CatalogueJson;

} // namespace

SearchPromptProtocol::SearchPromptProtocol()
    : m_promptList(std::make_shared<SearchPromptList>())
{
}

SearchPromptProtocol& SearchPromptProtocol::sharedSearchPromptProtocol()
{
    static SearchPromptProtocol client;
    return client;
}

QString SearchPromptProtocol::searchPromptURL()
{
    if (!CatalogueConfig::configReady())
        return QStringLiteral("");
    const QString query = QStringLiteral("?cmd=302");
    const QString value = CatalogueConfig::configValue("topkeyword");
    if (value.startsWith(QStringLiteral("http")))
        return value + query;
    const QString cdn = CatalogueConfig::configCdn("topkeyword");
    return cdn.isEmpty() ? QStringLiteral("") : cdn + query;
}

void SearchPromptProtocol::SearchPromptHttpRe(const QString& keyword)
{
    {
        QMutexLocker lock(&m_mutex);
        m_tempKey = keyword;
    }
    Request request;
    request.url = searchPromptURL() + QStringLiteral("&keyword=")
        + OAURLEncodingAdditions::utf8Encoding(keyword);
    request.userAgentTag = QStringLiteral("Search");
    request.message = QLatin1String(kMessagePrefix) + keyword;
    send(request);
}

void SearchPromptProtocol::send(const Request& request)
{
    Sender sender;
    {
        QMutexLocker lock(&m_mutex);
        sender = m_sender;
    }
    auto onData = [this](const QByteArray& body, const QString& message) {
        didReceiveData(body, message);
    };
    auto onError = [this](const QString& error, const QString& message) {
        netError(error, message);
    };
    if (sender) {
        sender(request, onData, onError);
        return;
    }
    m_httpQueue.start([request, onData, onError] {
        const QByteArray body = PlainURLReader::read(request.url, J::kMaxReplyBytes);
        if (body.isNull())
            onError(QStringLiteral("未能连接到服务器"), request.message);
        else
            onData(NSDataCdnProtocol::gzipUnpack(body), request.message);
    });
}

void SearchPromptProtocol::didReceiveData(const QByteArray& body, const QString& message)
{
    if (body.isNull())
        return;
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
    const auto list = tokenlist(body);
    if (!list)
        return;
    list->searchResultKeyArray.clear();
    for (const SearchPromptInfo& info : list->infos)
        list->searchResultKeyArray.append(info.keyword);
    const bool hasKeyword = message.size() > prefix.size();
    if (!hasKeyword || list->status == 0 || list->searchResultKeyArray.isEmpty())
        return;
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
    if (!m_promptList)
        m_promptList = std::make_shared<SearchPromptList>();
    m_promptList->status = qint32(J::intValue(*json, "status"));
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
    return m_promptList ? m_promptList->searchResultKeyArray : QStringList();
}

QString SearchPromptProtocol::tempKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_tempKey;
}

void SearchPromptProtocol::setSearchPromptProtocolDelegte(
    std::weak_ptr<SearchPromptProtocolDelegte> delegate)
{
    m_delegate = std::move(delegate);
}

void SearchPromptProtocol::setSender(Sender sender)
{
    QMutexLocker lock(&m_mutex);
    m_sender = std::move(sender);
}

void SearchPromptProtocol::reset()
{
    // A request under way may be waiting for the main thread to take its reply.
    while (!m_httpQueue.waitForDone(10))
        QCoreApplication::processEvents();
    QMutexLocker lock(&m_mutex);
    m_sender = nullptr;
    m_tempKey.clear();
    m_delegate.reset();
    m_promptList = std::make_shared<SearchPromptList>();
}
