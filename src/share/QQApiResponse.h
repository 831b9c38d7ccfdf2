#pragma once

#include <QString>
#include <QVariantMap>

// The QQ platform's answer to an API request: its return code (0 success), its error message
// and the reply's JSON object. A request that got no readable answer has the code -1.
struct QQApiResponse {
    int retCode = -1;
    QString errorMsg;
    QVariantMap jsonResponse;
};
