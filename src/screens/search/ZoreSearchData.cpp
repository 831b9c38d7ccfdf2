#include "screens/search/ZoreSearchData.h"

#include "commonview/SynLoading.h"

namespace {
std::shared_ptr<ZoreSearchData>& sharedZore()
{
    static std::shared_ptr<ZoreSearchData> shared;
    return shared;
}
} // namespace

std::shared_ptr<ZoreSearchData> ZoreSearchData::initNetSearchData()
{
    if (!sharedZore())
        sharedZore() = std::make_shared<ZoreSearchData>();
    return sharedZore();
}

void ZoreSearchData::reset() { sharedZore().reset(); }

void ZoreSearchData::keywordsHeld() { SynLoading::netRemove(); }
