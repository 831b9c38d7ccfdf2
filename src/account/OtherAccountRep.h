#pragma once

#include "account/BaseUserOpRep.h"

// The reply of the open-id verification and registration of UserOperationModel.
struct OtherAccountRep : BaseUserOpRep {
    QString uid;
    QString sign;
};
