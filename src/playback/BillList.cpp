/*
 * Gives BillList its one shared instance through the platform's singleton holder.
 */
#include "playback/BillList.h"

#include "platform/Singleton.h"

std::shared_ptr<BillList> BillList::billList() { return platform::Singleton<BillList>::shared(); }

void BillList::reset() { platform::Singleton<BillList>::reset(); }
