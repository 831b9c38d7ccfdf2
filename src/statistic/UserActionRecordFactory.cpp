/*
 * Builds action records through a switch on the kind and passes sole ownership to the caller, who
 * must check for nullptr, since kinds such as 1 have no record.
 */
#include "statistic/UserActionRecordFactory.h"

#include "platform/Singleton.h"
#include "statistic/PageSwitchAction.h"
#include "statistic/StartAction.h"

std::shared_ptr<UserActionRecordFactory> UserActionRecordFactory::shareInstance()
{
    return platform::Singleton<UserActionRecordFactory>::shared();
}

std::unique_ptr<UserActionRecord> UserActionRecordFactory::createUerActionRecord(int kind) const
{
    switch (kind) {
    case 0: return std::make_unique<StartAction>();
    case 2: return std::make_unique<PageSwitchAction>();
    default: return nullptr;
    }
}
