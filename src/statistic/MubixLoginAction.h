#pragma once

#include "statistic/UserActionRecord.h"

// A login request and its outcome.
class MubixLoginAction : public UserActionRecord {
public:
    qint32 loginType = 0; // 1 service account, 2 mobile number, 3 QQ, 4 Sina Weibo, 5 automatic
    qint32 errorCode = 0;
    bool isSuccess = false;

protected:
    QString renderLine(quint32 z) const override;
};
