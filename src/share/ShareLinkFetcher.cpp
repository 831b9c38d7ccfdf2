/*
 * Fetches a song's share link with a small retry loop. fetch() stores the song and queues the
 * first request; an unusable answer or a network error queues the next one until the limit, and a
 * good answer is posted to the handler on the main thread. The counter and the cancel flag are
 * atomic and shared by all these steps.
 */
#include "share/ShareLinkFetcher.h"

#include "foundation/JsonReply.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "platform/MainThread.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceHost.h"
#include "settings/httpthread.h"
#include "share/ShareLog.h"

#include <QJsonObject>

std::shared_ptr<ShareLinkFetcher> ShareLinkFetcher::create(Handler handler)
{
    // The constructor is private, which rules out std::make_shared; the shared owner is needed
    // because request() calls shared_from_this().
    return std::shared_ptr<ShareLinkFetcher>(new ShareLinkFetcher(std::move(handler)));
}

ShareLinkFetcher::ShareLinkFetcher(Handler handler)
    : m_handler(std::move(handler))
    , m_queue(std::make_unique<OperationQueue>(1))
{
}

ShareLinkFetcher::~ShareLinkFetcher() = default;

QString ShareLinkFetcher::baseUrl()
{
    const auto config = CdnProtocol::cndprotocol();
    const QString base = config->CDNConfigPath() ? config->getValueForKey(QStringLiteral("weiboshare")) : QString();
    return base.isEmpty() ? ServiceHost::url(QStringLiteral("/clientshare/app/")) : base;
}

QString ShareLinkFetcher::salt()
{
    return ConfigProtocol::secretText(QStringLiteral("shareLinkSalt"), QStringLiteral("tvbrosalimque"));
}

QString ShareLinkFetcher::requestUrl(const QString& title, const QString& fileHash)
{
    // The escaped title may hold sequences such as "%20", which chained arg() calls would take for
    // place markers; one call with all three values does not scan them again.
    return baseUrl() + QStringLiteral("?cmid=1&md5=%1&filename=%2&hash=%3&chl=sina")
                           .arg(NSStringMD5::md5(fileHash + salt()), OAURLEncodingAdditions::URLEncodedString(title),
                                fileHash);
}

void ShareLinkFetcher::fetch(const QString& title, const QString& fileHash)
{
    // The song is stored first because request() builds its address from these fields, on retries
    // as well.
    m_title = title;
    m_hash = fileHash;
    m_cancelled = false;
    request(true);
}

// Only sets the flag: a queued request is not stopped, the handler is kept, and a later fetch()
// clears the flag.
void ShareLinkFetcher::cancel() { m_cancelled = true; }

void ShareLinkFetcher::request(bool restart)
{
    if (restart)
        m_requests = 0;
    // With a limit of 3, the first request and two retries go out; the next call finds the count
    // at 3 and returns without telling the handler.
    if (m_cancelled || m_requests >= kMaxRequests)
        return;
    ++m_requests;
    auto job = httpthread::initGzipWithRequest(requestUrl(m_title, m_hash));
    job->setUserAgent(QStringLiteral("Share"));
    job->setMaxResponseBytes(JsonReply::kSmall.bytes);
    job->setMessgage(QString());
    job->setHttpdelegate(shared_from_this());
    m_queue->addOperation(job);
}

void ShareLinkFetcher::didReceiveData(const QByteArray& data, const QString&)
{
    const QJsonObject json = JsonReply::readObject(data, JsonReply::kSmall, "share link reply").value_or(QJsonObject());
    const QJsonValue link = json.value(QStringLiteral("data"));
    // An unreadable reply became an empty object, whose status reads as 0 and so leads to a retry.
    // Going through QVariant accepts both 1 and "1".
    if (json.value(QStringLiteral("status")).toVariant().toInt() != 1 || !link.isString()) {
        qCWarning(lcShare) << "share link: unusable answer, request" << m_requests.load();
        request(false);
        return;
    }
    // The captured pointer keeps the fetcher alive until the main thread runs this; the flag is
    // tested there because cancel() may come in between.
    auto self = shared_from_this();
    platform::performOnMain([self, text = link.toString()] {
        if (!self->m_cancelled && self->m_handler)
            self->m_handler(text);
    });
}

void ShareLinkFetcher::netError(const QString& error, const QString&)
{
    qCWarning(lcShare) << "share link: request failed:" << error;
    // Network errors and unusable answers draw on the same count.
    request(false);
}
