/*
 * Hands out the one shared list through the platform's singleton holder.
 */
#include "playback/PlayFailedCacheItems.h"

#include "platform/Singleton.h"

std::shared_ptr<PlayFailedCacheItems> PlayFailedCacheItems::playFailedCacheItems()
{
    return platform::Singleton<PlayFailedCacheItems>::shared();
}
