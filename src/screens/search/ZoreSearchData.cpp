/*
 * Differs from the base class in its shared slot and its keywordsHeld hook, which the base's
 * onReceiveData calls after storing a reply.
 */
#include "screens/search/ZoreSearchData.h"

#include "commonview/SynLoading.h"
#include "platform/SharedInstance.h"

namespace {
using SharedZore = platform::SharedInstance<ZoreSearchData, ZoreSearchData>;
} // namespace

std::shared_ptr<ZoreSearchData> ZoreSearchData::initNetSearchData() { return SharedZore::get(); }

void ZoreSearchData::reset() { SharedZore::set(nullptr); }

void ZoreSearchData::keywordsHeld() { SynLoading::netRemove(); }
