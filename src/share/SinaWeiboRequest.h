#pragma once

#include <functional>

#include "share/SinaWeiboRequestDelegate.h"
#include "ui/WeakDelegate.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <memory>

// One call of the microblog platform's API: a form POST (a multipart POST when a parameter holds
// an image, sent as JPEG) or a GET with the parameters in the query. Parameter texts go as given
// (the callers escape them); the access token goes in the "Authorization" header. The delegate, held without owning
// it, hears on the main thread.
class SinaWeiboRequest : public std::enable_shared_from_this<SinaWeiboRequest> {
public:
    using Ptr = std::shared_ptr<SinaWeiboRequest>;

    static Ptr create(const QString& url, const QString& method, const QVariantMap& params,
                      const QString& accessToken, SinaWeiboRequestDelegate* delegate);

    QString url() const { return m_url; }
    QString httpMethod() const { return m_method; }
    QVariantMap params() const { return m_params; }
    SinaWeiboRequestDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(SinaWeiboRequestDelegate* delegate) { m_delegate.set(delegate); }

    // Told, before the delegate hears the answer, when the platform refused the access token
    // the request carried (HTTP 401, or its codes for an expired or invalid token).
    void setTokenRefusedHandler(std::function<void(const QString& error)> handler)
    {
        m_tokenRefused = std::move(handler);
    }

    void connect();
    // The body a POST sends, and its content type.
    QByteArray body(QByteArray* contentType) const;

private:
    SinaWeiboRequest() = default;
    void finished(int status, const QByteArray& data);
    void failed(const QString& error);

    QString m_url;
    QString m_method;
    QVariantMap m_params;
    QString m_accessToken;
    ui::WeakDelegate<SinaWeiboRequestDelegate> m_delegate;
    std::function<void(const QString& error)> m_tokenRefused;
};
