#include "settings/HttpRequest.h"

#include "foundation/PictureDecoder.h"
#include "foundation/StatisticInfo.h"
#include "platform/MainThread.h"
#include "platform/TraceLog.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/SettingsLog.h"

#include <QDebug>

HttpRequest::Ptr HttpRequest::create(const QString& url) { return Ptr(new HttpRequest(url)); }

HttpRequest::HttpRequest(const QString& url)
    : m_url(url)
{
}

void HttpRequest::addRequestHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& header : m_requestHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_requestHeaders.append({name, value});
}

QByteArray HttpRequest::requestHeader(const QByteArray& name) const
{
    for (const auto& header : m_requestHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

void HttpRequest::setCompletionHandler(Handler handler)
{
    // The old handler leaves with the parameter, after the lock: it may hold this request's owner.
    std::lock_guard lock(m_mutex);
    m_onFinished.swap(handler);
}

void HttpRequest::setFailedHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_onFailed.swap(handler);
}

QString HttpRequest::MXUserAgentCommon()
{
    static const QString common = QStringLiteral("%1-%2").arg(QStringLiteral("IPad"), StatisticInfo::appVersion());
    return common;
}

QString HttpRequest::defaultUserAgentString()
{
    static const QString agent = QStringLiteral("%1-Undefined").arg(MXUserAgentCommon());
    return agent;
}

void HttpRequest::SetMXUserAgent(const QString& tag)
{
    addRequestHeader("User-Agent", QStringLiteral("%1-%2").arg(MXUserAgentCommon(), tag).toUtf8());
}

QByteArray HttpRequest::effectiveUserAgent() const
{
    const QByteArray own = requestHeader("User-Agent");
    return own.isNull() ? defaultUserAgentString().toUtf8() : own;
}

bool HttpRequest::CheckChinaIp() const { return !m_isNeedCheckIP || MXConfigure::ShareConfigure()->CanUseNet(); }

void HttpRequest::setCarriesPicture()
{
    m_maxResponseBytes = PictureDecoder::kMaxBytes;
    m_carriesPicture = true;
}

void HttpRequest::startAsynchronous()
{
    if (platform::isMainThread())
        qCInfo(lcTrace, "ui therad start");
    CheckUserAgent();
    // The region rule may put a blocking question to the service: never on the caller's thread.
    OperationQueue::dispatchGlobal([self = shared_from_this()] {
        if (self->CheckChinaIp())
            HttpSharedQueue::enqueue(self);
        else
            self->refuseByRegion();
    });
}

void HttpRequest::startSynchronous()
{
    if (platform::isMainThread()) {
        qCWarning(lcSettings, "HttpRequest: synchronous request refused on the main thread: %s",
                  qPrintable(loggableUrl(m_url)));
        complete({true, QStringLiteral("synchronous request on the main thread"), 0, {}, {}});
        return;
    }
    CheckUserAgent();
    if (!CheckChinaIp()) {
        refuseByRegion();
        return;
    }
    if (m_runsOnCallingThread) {
        HttpSharedQueue::perform(shared_from_this());
        return;
    }
    m_callerWaits = true;
    HttpSharedQueue::enqueue(shared_from_this());
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_isFinished; });
}

void HttpRequest::cancel()
{
    m_cancelled = true;
    dropHandlers();
}

bool HttpRequest::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_isFinished;
}

QByteArray HttpRequest::responseHeader(const QByteArray& name) const { return headerValue(m_responseHeaders, name); }

QByteArray HttpRequest::headerValue(const QList<Header>& headers, const QByteArray& name)
{
    QByteArray value;
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            value = header.second;
    }
    return value;
}

void HttpRequest::deliverBlock(const QByteArray& block) const
{
    if (m_tap)
        m_tap(block);
}

void HttpRequest::refuseByRegion()
{
    complete({true, QStringLiteral("refused by the service-region rule"), 0, {}, {}});
}

namespace {

// The report of a finished request on its way to the main thread. Handlers often hold the object
// that holds the request: a report that never runs (the application ends first) lets go of them,
// so the two do not keep each other alive.
class PendingReport {
public:
    using Run = std::function<void()>;
    PendingReport(Run run, Run drop)
        : m_run(std::move(run))
        , m_drop(std::move(drop))
    {
    }
    ~PendingReport()
    {
        if (!m_ran)
            m_drop();
    }
    void run()
    {
        m_ran = true;
        m_run();
    }

private:
    Run m_run;
    Run m_drop;
    bool m_ran = false;
};

} // namespace

void HttpRequest::complete(Outcome outcome, bool report)
{
    bool hasHandler = false;
    {
        std::lock_guard lock(m_mutex);
        m_failed = outcome.failed;
        m_errorText = std::move(outcome.errorText);
        m_statusCode = outcome.statusCode;
        m_responseData = std::move(outcome.body);
        m_responseHeaders = std::move(outcome.headers);
        m_isFinished = true;
        hasHandler = m_onFinished || m_onFailed;
    }
    m_done.notify_all();
    if (!hasHandler)
        return;
    if (!report) {
        dropHandlers();
        return;
    }
    // The handler is looked up when the report runs: a caller may clear it meanwhile.
    const Ptr self = shared_from_this();
    auto pending = std::make_shared<PendingReport>([self] { self->report(); }, [self] { self->dropHandlers(); });
    // Only the call holds the report, so it ends with the call: run on the main thread, or
    // dropped unrun with it.
    platform::performOnMain([pending = std::move(pending)] { pending->run(); });
}

void HttpRequest::report()
{
    Handler finished, failed;
    {
        std::lock_guard lock(m_mutex);
        finished = std::move(m_onFinished);
        failed = std::move(m_onFailed);
    }
    Handler& handler = m_failed ? failed : finished;
    if (handler)
        handler(*this);
}

void HttpRequest::dropHandlers()
{
    Handler finished, failed;
    std::lock_guard lock(m_mutex);
    finished.swap(m_onFinished);
    failed.swap(m_onFailed);
}
