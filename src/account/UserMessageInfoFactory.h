#pragma once

#include "account/UserMessageInfo.h"

#include <memory>

// Holds the one process-wide UserMessageInfo, which only the user-information reply parser
// fills. Reads and writes go through store() and snapshot(), under one lock.
class UserMessageInfoFactory {
public:
    static std::shared_ptr<UserMessageInfo> UserMessageInfoFactoryInstance();
    static void store(const UserMessageInfo& info);
    static UserMessageInfo snapshot();
};
