#pragma once

#include <QString>

// The device's push token. The desktop has no push platform: the token is derived from the
// device identifier (32 bytes, so 64 lower-case hexadecimal digits as the service expects),
// stable per machine and revealing nothing of the machine's own id.
class PushToken {
public:
    PushToken() = delete;

    static QString deviceToken();
};
