#pragma once

#include "playback/FailedItems.h"

// Songs of the device music library that are no longer in it.
class PlayFailedIpodItems : public FailedItems {
public:
    static std::shared_ptr<PlayFailedIpodItems> playFailedIpodItems();
};
