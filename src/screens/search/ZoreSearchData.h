#pragma once

#include "screens/search/VivirSearchData.h"

// The older hot keyword source: the same request, reply and delegate as VivirSearchData, with a
// shared instance of its own, and a reply also takes the network loading view away (before the
// delegate hears DataRe).
class ZoreSearchData : public VivirSearchData {
public:
    static std::shared_ptr<ZoreSearchData> initNetSearchData();
    // Drops the shared source; for tests.
    static void reset();

protected:
    void keywordsHeld() override;
};
