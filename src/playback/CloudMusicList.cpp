/*
 * Gives CloudMusicList its one shared instance and drops it again through the platform's singleton
 * holder.
 */
#include "playback/CloudMusicList.h"

#include "platform/Singleton.h"

std::shared_ptr<CloudMusicList> CloudMusicList::cloudMusicList()
{
    return platform::Singleton<CloudMusicList>::shared();
}

void CloudMusicList::reset() { platform::Singleton<CloudMusicList>::reset(); }
