#pragma once

#include <QString>

// What a share service hands its callbacks: a result code (0 success, 1 failure, 2 cancelled by
// the user) with a message; a login adds the platform's user id, user information the name.
struct ResultRep {
    enum Code { Success = 0, Failure = 1, Cancelled = 2 };
    virtual ~ResultRep() = default;
    int resultCode = Success;
    QString resultMsg;
};

struct LoginRep : ResultRep {
    QString openId;
};

struct UserInfoRep : LoginRep {
    QString userName;
};
