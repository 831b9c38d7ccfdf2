#pragma once

#include "playback/FailedItems.h"

// Songs whose downloaded or cached file failed to open.
class PlayFailedCacheItems : public FailedItems {
public:
    static std::shared_ptr<PlayFailedCacheItems> playFailedCacheItems();
};
