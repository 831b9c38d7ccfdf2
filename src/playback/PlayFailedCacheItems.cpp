#include "playback/PlayFailedCacheItems.h"

PlayFailedCacheItems& PlayFailedCacheItems::playFailedCacheItems()
{
    static PlayFailedCacheItems items;
    return items;
}
