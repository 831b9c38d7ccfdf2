#include "playback/PlayFailedIpodItems.h"

PlayFailedIpodItems& PlayFailedIpodItems::playFailedIpodItems()
{
    static PlayFailedIpodItems items;
    return items;
}
