#pragma once

#include <QString>

// What QQ answers a message with, through the return address: the kind of the request it answers
// (2: a message sent to QQ), the result text ("0" sent, "-4" cancelled by the user) and a
// description of a failure.
struct QQMessageResponse {
    static constexpr int kSendMessageToQQ = 2;
    int kind = 0;
    QString result;
    QString errorDescription;
};
