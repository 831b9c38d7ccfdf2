/*
 * Hands out one shared list, which RadioQueuePlayer clears and refills before a station's first
 * new song starts.
 */
#include "playback/RadioHistoryList.h"

#include "platform/Singleton.h"

std::shared_ptr<RadioHistoryList> RadioHistoryList::radioHistoryList()
{
    return platform::Singleton<RadioHistoryList>::shared();
}

void RadioHistoryList::reset() { platform::Singleton<RadioHistoryList>::reset(); }
