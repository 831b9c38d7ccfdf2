/*
 * Builds HTTP jobs and carries each one from its queue to its delegate. The factory functions fill
 * a job, start() passes it through refusedByGates() to send(), and send() gives an HttpRequest two
 * handlers that end in finish() and a delivery. A first failed attempt goes through retryOrStop()
 * back to send(); the second is reported. m_httpRequest marks an attempt in flight, so a handler
 * has to clear it before the next send(). Set the delegate, tag, form fields and flags before the
 * job is queued, because the sending thread reads them without a lock.
 */
#include "settings/httpthread.h"

#include "platform/MainThread.h"
#include "settings/CdnProtocol.h"
#include "settings/DownloadHelperDelegate.h"
#include "settings/HttpRequest.h"
#include "settings/MXConfigure.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"

#include <QBuffer>
#include <QRandomGenerator>

const QString httpthread::kNoNetwork = QStringLiteral("似乎没有联网");
const QString httpthread::kRegionUnknown = QStringLiteral("未能连接到服务器");
const QString httpthread::kRegionRefused = QStringLiteral("境外IP受限");
const QString httpthread::kWifiOnly = QStringLiteral("只能在wifi下连网");
const QString httpthread::kRequestExists = QStringLiteral("httpRequest已存在");
const QString httpthread::kServerError = QStringLiteral("服务器错误:%1");
const QString httpthread::kTimedOut = QStringLiteral("网络连接超时");

httpthread::Ptr httpthread::init() { return Ptr(new httpthread); }

httpthread::Ptr httpthread::make(const QString& url, const QString& method, const QByteArray& body, bool gzip)
{
    // The constructor is private, so make_shared cannot reach it. The job still has to be owned by
    // a shared_ptr, because send() calls shared_from_this().
    Ptr job(new httpthread);
    job->m_urlString = url;
    job->m_posttype = method;
    job->m_postdata = body;
    job->m_isGzip = gzip;
    return job;
}

httpthread::Ptr httpthread::initWithRequest(const QString& url) { return make(url, QStringLiteral("GET"), {}, false); }

httpthread::Ptr httpthread::initWithRequestPostData(const QString& url, const QByteArray& postData)
{
    return make(url, QStringLiteral("POST"), postData, false);
}

httpthread::Ptr httpthread::initWithRequestPostContent(const QString& url, const QString& postContent)
{
    return make(url, QStringLiteral("POST"), postContent.toUtf8(), false);
}

httpthread::Ptr httpthread::initGzipWithRequest(const QString& url)
{
    return make(url, QStringLiteral("GET"), {}, true);
}

httpthread::Ptr httpthread::initGzipWithRequestPostData(const QString& url, const QByteArray& postData)
{
    return make(url, QStringLiteral("POST"), postData, true);
}

httpthread::Ptr httpthread::initGzipWithRequestPostContent(const QString& url, const QString& postContent)
{
    return make(url, QStringLiteral("POST"), postContent.toUtf8(), true);
}

httpthread::Ptr httpthread::initWithRequestPostDict(const QString& url, const QVariantMap& postDict)
{
    Ptr job = make(url, QStringLiteral("POST"), {}, false);
    job->m_postdict = postDict;
    return job;
}

httpthread::Ptr httpthread::initGzipWithRequestPostDict(const QString& url, const QVariantMap& postDict)
{
    Ptr job = make(url, QStringLiteral("POST"), {}, true);
    job->m_postdict = postDict;
    return job;
}

httpthread::Ptr httpthread::initPostImage(const QString& url, const QImage& image)
{
    // The image alone makes send() choose a multipart body. With a null image the job goes out as
    // a form post with an empty body.
    Ptr job = make(url, QStringLiteral("POST"), {}, false);
    job->m_imageUpload = image;
    return job;
}

httpthread::~httpthread() = default;

void httpthread::pushParam(const QString& name, const QString& value)
{
    if (name.isNull())
        return;
    // Null and empty differ here: an empty, non-null value stays in the map and is sent as an
    // empty field. Pushing the same name twice keeps the second value.
    if (value.isNull())
        m_keyValueParam.remove(name);
    else
        m_keyValueParam.insert(name, value);
}

void httpthread::cancel()
{
    Operation::cancel();
    m_isFinished = true;
}

void httpthread::start()
{
    // A job cancelled while it waited is already marked finished by cancel(), so it returns
    // without a word to the delegate.
    if (isCancelled())
        return;
    if (refusedByGates())
        return;
    send();
}

// The order of the gates decides which text the user reads: a device without a network gets
// kNoNetwork even if its region or offline mode would also refuse. Each refusal has finished the
// job by the time this returns true, so start() must not send after it.
bool httpthread::refusedByGates()
{
    const auto env = ServiceEnvironment::instance();
    if (!env->isNetConnected()) {
        refuse(kNoNetwork);
        return true;
    }
    // The check belongs to the environment this request runs under, whichever is in place by the
    // time the main thread gets to it.
    platform::performOnMain([env] { env->checkForcedUpdate(); }, false);

    const auto region = MXConfigure::ShareConfigure();
    region->MakeChinaUserFlag();
    if (!region->CanUseNet()) {
        // The flag is read once: another thread may settle it between two reads.
        const int flag = region->chinaUserFlag();
        if (flag == MXConfigure::Undetermined) {
            refuse(kRegionUnknown);
            return true;
        }
        // A job tagged "feedback" passes although the region is known to be outside. The tag does
        // not help while the region is undetermined, since that case has already returned above.
        if (flag != MXConfigure::Inside && m_messgage != QLatin1String("feedback")) {
            refuse(kRegionRefused);
            return true;
        }
    }
    if (env->isOffline() && !m_isSendWhenOffline) {
        refuse(kWifiOnly);
        return true;
    }
    return false;
}

QByteArray httpthread::multipartBody(QByteArray* boundaryOut) const
{
    if (m_imageUpload.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    m_imageUpload.save(&buffer, "JPG", 100);

    // The usual boundary, unless a value or the image holds it: then a part could end early and
    // the rest of that value would be read as parts of its own.
    QByteArray boundary = kBoundary;
    // Values are compared in UTF-8 because those are the bytes the body will hold.
    const auto occurs = [&](const QByteArray& b) {
        if (jpeg.contains("--" + b))
            return true;
        for (const QString& value : m_keyValueParam)
            if (value.toUtf8().contains("--" + b))
                return true;
        return false;
    };
    // A clash on "AaB03x" gives that text followed by up to 16 random hex digits, and the new
    // candidate is tested again before it is used.
    while (occurs(boundary))
        boundary = kBoundary + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    if (boundaryOut)
        *boundaryOut = boundary;

    // With the usual boundary and a field a=1, the body starts with the line --AaB03x, the
    // disposition line naming "a", an empty line and then 1. The image part follows the last
    // field, and --AaB03x-- ends the body.
    const QByteArray open = "--" + boundary;
    const QByteArray close = open + "--";
    QByteArray body;
    for (auto it = m_keyValueParam.cbegin(); it != m_keyValueParam.cend(); ++it) {
        if (it.key() == QLatin1String("userImage"))
            continue;
        body += open + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"\r\n\r\n";
        body += it.value().toUtf8() + "\r\n";
    }
    body += open + "\r\n";
    body += "Content-Disposition: form-data; name=\"img\"; filename=\"userImg.jpg\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += jpeg;
    // The line break before the closing boundary belongs to the delimiter, not to the image, so
    // the receiver gets the JPEG bytes unchanged.
    body += "\r\n" + close;
    return body;
}

void httpthread::send()
{
    // The attempt in flight will finish the job itself, so this path reports the clash without
    // calling finish().
    if (m_httpRequest) {
        if (m_httpdelegate)
            deliverError(kRequestExists);
        return;
    }
    auto request = HttpRequest::create(m_urlString);
    request->setTimeOutSeconds(CdnProtocol::cndprotocol()->TimeOutDate());
    // Gzip replies are inflated for every job; m_isGzip only decides whether the request asks for
    // one.
    request->setInflatesGzip(true);
    if (m_maxResponseBytes > 0)
        request->setMaxResponseBytes(m_maxResponseBytes);
    if (!m_userAgent.isEmpty())
        request->SetMXUserAgent(m_userAgent);
    if (m_isGzip)
        request->addRequestHeader("Accept-Encoding", "gzip");
    if (m_posttype == QLatin1String("GET")) {
        request->setRequestMethod(QStringLiteral("GET"));
    } else if (m_imageUpload.isNull()) {
        request->setRequestMethod(QStringLiteral("POST"));
        request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
        request->setPostBody(m_postdata);
    } else {
        request->setRequestMethod(QStringLiteral("POST"));
        QByteArray boundary;
        // The body is built before the header because multipartBody() picks the boundary, and the
        // header must name that same one.
        request->setPostBody(multipartBody(&boundary));
        request->addRequestHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    }
    // The handlers hold the job, so it lives until the answer even if the queue and the caller let
    // go. The job also holds the request, a cycle that the handlers break by resetting
    // m_httpRequest.
    const Ptr self = shared_from_this();
    request->setCompletionHandler([self](HttpRequest& r) { self->onFinished(r); });
    request->setFailedHandler([self](HttpRequest& r) { self->onFailed(r); });
    // Stored before the start: a quick answer on the main thread could otherwise clear the member
    // first, and the late assignment would leave a finished request looking as if it were in
    // flight.
    m_httpRequest = request;
    m_isExecuting = true;
    request->startAsynchronous();
}

void httpthread::onFinished(HttpRequest& request)
{
    const int status = request.responseStatusCode();
    // Success means exactly 200. Another status, a 204 as much as a 503, is retried first and then
    // reported with its number, as in "服务器错误:503".
    if (status == 200) {
        // The request inflated a gzip reply as it came, within the same bound.
        m_unIsGzip = request.responseHeader("Content-Encoding") == "gzip";
        // Marked finished before the delivery, so a delegate that looks at the job already sees it
        // done.
        finish();
        deliverData(request.responseData());
    } else if (m_RayRequest < 1) {
        finish();
        deliverError(kServerError.arg(status));
    }
    // Cleared before retryOrStop(), or send() would take the old request for one in flight and
    // report kRequestExists instead of retrying.
    m_httpRequest.reset();
    if (status != 200)
        retryOrStop();
}

void httpthread::onFailed(HttpRequest&)
{
    // With a retry left the failure stays silent and the job keeps executing; only the last
    // attempt finishes it.
    if (m_RayRequest < 1) {
        finish();
        deliverError(kTimedOut);
    }
    m_httpRequest.reset();
    retryOrStop();
}

// m_RayRequest starts at 1: the first failure lowers it to 0 and sends again, and the second finds
// 0 and stops, so a job makes at most two attempts. The retry calls send() directly, so the gates
// are not asked again.
void httpthread::retryOrStop()
{
    if (m_RayRequest > 0) {
        --m_RayRequest;
        send();
    }
}

void httpthread::deliver(std::function<void(DownloadHelperDelegate&, const QString&)> call)
{
    auto delegate = m_httpdelegate;
    if (!delegate)
        return;
    // The delegate and the tag are captured by value, since the call may run after the job is
    // gone.
    auto run = [delegate, call = std::move(call), message = m_messgage] { call(*delegate, message); };
    // Replies come from the main thread and refusals from the queue's thread: each result goes
    // to the thread the caller asked for, wherever it arises, since delegates that were promised
    // a thread touch screens (or block) on that promise.
    if (m_isCallBackOnMain)
        platform::performOnMain(std::move(run));
    else if (platform::isMainThread())
        OperationQueue::dispatchGlobal(std::move(run));
    else
        run();
}

void httpthread::deliverData(const QByteArray& data)
{
    // The bytes are captured by value because onFinished() drops the request right after this,
    // possibly before the delegate runs.
    deliver([data](DownloadHelperDelegate& d, const QString& message) { d.didReceiveData(data, message); });
}

void httpthread::deliverError(const QString& error)
{
    deliver([error](DownloadHelperDelegate& d, const QString& message) { d.netError(error, message); });
}

void httpthread::refuse(const QString& error)
{
    finish();
    deliverError(error);
}

void httpthread::finish()
{
    m_isExecuting = false;
    m_isFinished = true;
}
