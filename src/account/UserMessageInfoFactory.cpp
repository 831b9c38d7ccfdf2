/*
 * Guards one shared record with one mutex: store() copies into it in place and snapshot() copies
 * it out whole.
 */
#include "account/UserMessageInfoFactory.h"

#include <mutex>

namespace {

std::mutex& factoryMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

} // namespace

std::shared_ptr<UserMessageInfo> UserMessageInfoFactory::UserMessageInfoFactoryInstance()
{
    // Not deleted, so the record stays valid for threads still running at exit.
    static const auto* shared = new std::shared_ptr<UserMessageInfo>(std::make_shared<UserMessageInfo>());
    return *shared;
}

void UserMessageInfoFactory::store(const UserMessageInfo& info)
{
    std::lock_guard lock(factoryMutex());
    UserMessageInfoFactoryInstance()->copyFromUserMessageInfo(info);
}

UserMessageInfo UserMessageInfoFactory::snapshot()
{
    std::lock_guard lock(factoryMutex());
    return *UserMessageInfoFactoryInstance();
}
