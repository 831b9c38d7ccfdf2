/*
 * Creates one gift record on first use and shares it with every caller; it is never freed.
 */
#pragma once

#include "account/VipGiftInfo.h"

#include <memory>

// Holds the one process-wide VipGiftInfo.
class VipGiftInfoInstance {
public:
    static std::shared_ptr<VipGiftInfo> instance()
    {
        static const auto* shared = new std::shared_ptr<VipGiftInfo>(std::make_shared<VipGiftInfo>());
        return *shared;
    }
};
