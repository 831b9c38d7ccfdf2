#include "playback/CloudMusicList.h"

#include "platform/Singleton.h"

CloudMusicList& CloudMusicList::cloudMusicList() { return platform::Singleton<CloudMusicList>::instance(); }

void CloudMusicList::reset() { platform::Singleton<CloudMusicList>::reset(); }
