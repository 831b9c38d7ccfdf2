#pragma once

#include "account/BaseUserOpRep.h"
#include "account/NetUserInfo.h"

// The reply of the sign-token login of UserOperationModel; userInfo is filled on status 1.
struct GetUserInfoRep : BaseUserOpRep {
    NetUserInfo userInfo;
};
