#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class SinaWeiboRequest;

// What a request of the microblog client reports; every method is optional. Main thread.
class SinaWeiboRequestDelegate {
public:
    virtual ~SinaWeiboRequestDelegate() = default;
    virtual void requestDidReceiveResponse(SinaWeiboRequest*) {}
    virtual void requestDidReceiveRawData(SinaWeiboRequest*, const QByteArray&) {}
    virtual void requestDidFailWithError(SinaWeiboRequest*, const QString& /*error*/) {}
    // The platform's JSON answer; a refusal holds "error_code".
    virtual void requestDidFinishLoadingWithResult(SinaWeiboRequest*, const QVariantMap&) {}
};
