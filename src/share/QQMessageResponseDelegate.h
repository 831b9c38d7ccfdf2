#pragma once

#include "share/QQMessageResponse.h"

// Hears the responses that the message interface reads from return addresses. Main thread.
class QQMessageResponseDelegate {
public:
    virtual ~QQMessageResponseDelegate() = default;
    virtual void onResp(const QQMessageResponse& response) = 0;
};
