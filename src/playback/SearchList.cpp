#include "playback/SearchList.h"

#include "platform/Singleton.h"

SearchList& SearchList::searchList() { return platform::Singleton<SearchList>::instance(); }

void SearchList::reset() { platform::Singleton<SearchList>::reset(); }
