#pragma once

#include "settings/Operation.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

class DownloadHelperDelegate;
class HttpRequest;

// An HTTP job: one request to the service, run from an operation queue. start() applies the
// gates (network connected, service region, offline mode) and refuses with a text for the user,
// or sends the request without blocking; a failed attempt is retried once silently. The delegate
// hears exactly once: the reply body (unpacked when the reply is gzip) or an error text, on the
// main thread when setIsCallBackOnMain(true) asked for it, else on a worker thread.
class httpthread : public Operation, public std::enable_shared_from_this<httpthread> {
public:
    using Ptr = std::shared_ptr<httpthread>;

    // Texts handed to netError().
    static const QString kNoNetwork;     // not connected
    static const QString kRegionUnknown; // the region question found no answer
    static const QString kRegionRefused; // outside the service region
    static const QString kWifiOnly;      // offline mode, not on Wi-Fi
    static const QString kRequestExists; // a request already in flight on this job
    static const QString kServerError;   // "%1" is the status code
    static const QString kTimedOut;      // the exchange failed

    static constexpr const char* kBoundary = "AaB03x";

    static Ptr init();
    static Ptr initWithRequest(const QString& url);
    static Ptr initWithRequestPostData(const QString& url, const QByteArray& postData);
    static Ptr initWithRequestPostContent(const QString& url, const QString& postContent);
    static Ptr initGzipWithRequest(const QString& url);
    static Ptr initGzipWithRequestPostData(const QString& url, const QByteArray& postData);
    static Ptr initGzipWithRequestPostContent(const QString& url, const QString& postContent);
    // The dictionary is held by the job and never sent.
    static Ptr initWithRequestPostDict(const QString& url, const QVariantMap& postDict);
    static Ptr initGzipWithRequestPostDict(const QString& url, const QVariantMap& postDict);
    // A multipart upload of the image as JPEG, after the form fields of pushParam().
    static Ptr initPostImage(const QString& url, const QImage& image);

    ~httpthread() override;

    void setHttpdelegate(std::shared_ptr<DownloadHelperDelegate> delegate) { m_httpdelegate = std::move(delegate); }
    void setMessgage(const QString& message) { m_messgage = message; }
    QString messgage() const { return m_messgage; }
    void setUserAgent(const QString& tag) { m_userAgent = tag; }
    void setM_isSendWhenOffline(bool send) { m_isSendWhenOffline = send; }
    void setIsCallBackOnMain(bool onMain) { m_isCallBackOnMain = onMain; }
    // The most bytes the reply may carry, received and once inflated (the HTTP client's own bound
    // unless set): the bound of the reader it goes to. Counted as the bytes arrive; a longer one
    // fails as the exchange does.
    void setMaxResponseBytes(qint64 bytes) { m_maxResponseBytes = bytes; }

    // Form fields of an upload; a null value removes the field, a null name is ignored.
    void pushParam(const QString& name, const QString& value);
    void clearParam() { m_keyValueParam.clear(); }

    QString urlString() const { return m_urlString; }
    QString posttype() const { return m_posttype; }
    QByteArray postdata() const { return m_postdata; }
    QVariantMap postdict() const { return m_postdict; }
    bool isGzip() const { return m_isGzip; }
    bool UnIsGzip() const { return m_unIsGzip; }

    void start() override;
    // Marks the job cancelled and finished; a request already in flight still delivers.
    void cancel() override;
    bool isConcurrent() const override { return true; }
    bool isExecuting() const override { return m_isExecuting; }
    bool isFinished() const override { return m_isFinished; }
    bool isStop() const { return m_isStop; }

    // The multipart body of an upload job, and the boundary it uses; empty for other jobs.
    QByteArray multipartBody(QByteArray* boundary = nullptr) const;

private:
    httpthread() = default;
    static Ptr make(const QString& url, const QString& method, const QByteArray& body, bool gzip);

    // Whether a gate refuses; reports the refusal itself.
    bool refusedByGates();
    void send();
    void onFinished(HttpRequest& request);
    void onFailed(HttpRequest& request);
    void retryOrStop();
    void deliver(std::function<void(DownloadHelperDelegate&, const QString&)> call);
    void deliverData(const QByteArray& data);
    void refuse(const QString& error);
    void deliverError(const QString& error);
    // The job has delivered its one result.
    void finish();

    QString m_urlString;
    QString m_posttype;
    QByteArray m_postdata;
    QVariantMap m_postdict;
    bool m_isGzip = false;
    QImage m_imageUpload;
    QMap<QString, QString> m_keyValueParam;
    std::shared_ptr<DownloadHelperDelegate> m_httpdelegate;
    QString m_messgage;
    QString m_userAgent;
    bool m_isSendWhenOffline = false;
    bool m_isCallBackOnMain = false;
    qint64 m_maxResponseBytes = 0;

    // Touched by the first send() on the starting thread, then by the handlers and retries on the
    // main thread; each step is handed on through the request's queues, so they never overlap.
    int m_RayRequest = 1;
    bool m_unIsGzip = false;
    std::shared_ptr<HttpRequest> m_httpRequest;

    std::atomic<bool> m_isExecuting{false};
    std::atomic<bool> m_isFinished{false};
    std::atomic<bool> m_isStop{false};
};
