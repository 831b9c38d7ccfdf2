#pragma once

#include "share/QQApiResponse.h"

// The events of the QQ platform client: the login's outcome and the API replies. Main thread.
class QQPlatformClientDelegate {
public:
    virtual ~QQPlatformClientDelegate() = default;
    virtual void qqDidLogin() = 0;
    virtual void qqDidNotLogin(bool cancelled) = 0;
    virtual void qqDidNotNetWork() = 0;
    virtual void getUserInfoResponse(const QQApiResponse& response) = 0;
    virtual void addShareResponse(const QQApiResponse& response) = 0;
    // The platform refused the login's token; the client has forgotten it.
    virtual void qqTokenRefused() {}
};
