#pragma once

#include "share/BaseShareBLL.h"
#include "share/ShareResults.h"

#include <QList>
#include <QStringList>

// What a share service's callback was told: result codes and messages in order, and the user
// name or open id of the last user-info or login result.
struct Heard {
    QList<int> codes;
    QStringList messages;
    QString extra;
    BaseShareBLL::CallBack block()
    {
        return [this](const ResultRep& r) {
            codes << r.resultCode;
            messages << r.resultMsg;
            if (auto* info = dynamic_cast<const UserInfoRep*>(&r))
                extra = info->userName;
            else if (auto* login = dynamic_cast<const LoginRep*>(&r))
                extra = login->openId;
        };
    }
};
