#pragma once

#include <QString>

// The part every reply of UserOperationModel shares: the service's status (1 success) and its
// error text.
struct BaseUserOpRep {
    qint32 status = 0;
    QString error;
};
