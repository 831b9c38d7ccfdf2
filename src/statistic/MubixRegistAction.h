#pragma once

#include "statistic/UserActionRecord.h"

// A registration and its outcome.
class MubixRegistAction : public UserActionRecord {
public:
    qint32 registUid = 0;
    qint32 registType = 0; // 2 mobile number, 3 QQ, 4 Sina Weibo, else a service account
    quint32 errorCode = 0;
    bool isSuccess = false;
    QString fromSource;

protected:
    QString renderLine(quint32 z) const override;
};
