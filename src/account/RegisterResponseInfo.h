/*
 * Carries a registration's outcome to RegisterListData, reading as a failure until filled in.
 */
#pragma once

#include <QString>

// The parsed registration reply.
struct RegisterResponseInfo {
    bool bSuccess = false;
    QString errInfo;
    QString userID;

    QString description() const { return QStringLiteral("id=%1 errInfo=%2").arg(userID, errInfo); }
};
