#pragma once

#include <QString>

// The status of a VIP gift query.
struct VipGiftInfo {
    qint32 status = 0;
    QString message;

    void copyFromInfo(const VipGiftInfo& other) { *this = other; }
};
