#include "playback/BillList.h"

#include "platform/Singleton.h"

BillList& BillList::billList() { return platform::Singleton<BillList>::instance(); }

void BillList::reset() { platform::Singleton<BillList>::reset(); }
