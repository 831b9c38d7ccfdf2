/*
 * Gives access to one shared search list, made and dropped through platform::Singleton.
 */
#include "playback/SearchList.h"

#include "platform/Singleton.h"

std::shared_ptr<SearchList> SearchList::searchList() { return platform::Singleton<SearchList>::shared(); }

void SearchList::reset() { platform::Singleton<SearchList>::reset(); }
