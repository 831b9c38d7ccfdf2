#pragma once

#include <QString>

// The reply of the open-id requests.
struct UserSign {
    QString uid;
    QString sign;
};
