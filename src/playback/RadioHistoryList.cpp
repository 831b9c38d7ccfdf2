#include "playback/RadioHistoryList.h"

#include "platform/Singleton.h"

RadioHistoryList& RadioHistoryList::radioHistoryList() { return platform::Singleton<RadioHistoryList>::instance(); }

void RadioHistoryList::reset() { platform::Singleton<RadioHistoryList>::reset(); }
