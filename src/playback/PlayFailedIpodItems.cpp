/*
 * Hands out its one shared instance through the platform's singleton holder.
 */
#include "playback/PlayFailedIpodItems.h"

#include "platform/Singleton.h"

std::shared_ptr<PlayFailedIpodItems> PlayFailedIpodItems::playFailedIpodItems()
{
    return platform::Singleton<PlayFailedIpodItems>::shared();
}
